// Loading libzip on first use.
#include "platform/zip/LibZip.h"

#include "platform/zip/ZipArchive.h"

#include <dlfcn.h>

#include <string>
#include <type_traits>

namespace {

// The error for a failed dlopen or dlsym; closes ALib (when given) after reading the reason.
[[noreturn]] void CannotLoad(const char* AFileName, void* ALib = nullptr) {
    // dlerror's text may be replaced by the next dl call, so it is copied into the message before
    // dlclose runs. It can also be null, and then the message gives no reason.
    const char* reason = dlerror();
    std::string text = std::string("The zip library ") + AFileName + " cannot be loaded" +
                       (reason ? std::string(": ") + reason : std::string());
    if (ALib) dlclose(ALib);
    throw EZipError(text);
}

} // namespace

const char* LibZipFileName() {
    return ZV_LIBZIP_SONAME;
}

TLibZip LoadLibZip(const char* AFileName) {
    // RTLD_NOW makes a library with unresolved functions fail here instead of at a later call;
    // RTLD_LOCAL keeps its symbols out of the lookups of libraries loaded afterwards.
    void* lib = dlopen(AFileName, RTLD_NOW | RTLD_LOCAL);
    if (!lib) CannotLoad(AFileName);
    TLibZip z{};
    const auto resolve = [&](const char* AName, auto& AFn) {
        // The cast takes its type from the table's field. Nothing ties the name to the field, so a
        // mismatched pair would compile and call the wrong function.
        AFn = reinterpret_cast<std::remove_reference_t<decltype(AFn)>>(dlsym(lib, AName));
        // One missing function rejects the whole library, so a returned table has no null field.
        if (!AFn) CannotLoad(AFileName, lib);
    };
    resolve("zip_error_init", z.error_init);
    resolve("zip_error_fini", z.error_fini);
    resolve("zip_error_set", z.error_set);
    resolve("zip_error_strerror", z.error_strerror);
    resolve("zip_error_to_data", z.error_to_data);
    resolve("zip_source_buffer_create", z.source_buffer_create);
    resolve("zip_source_function_create", z.source_function_create);
    resolve("zip_source_free", z.source_free);
    resolve("zip_source_make_command_bitmap", z.source_make_command_bitmap);
    resolve("zip_source_seek_compute_offset", z.source_seek_compute_offset);
    resolve("zip_open_from_source", z.open_from_source);
    resolve("zip_discard", z.discard);
    resolve("zip_strerror", z.strerror);
    resolve("zip_get_num_entries", z.get_num_entries);
    resolve("zip_get_name", z.get_name);
    resolve("zip_stat_init", z.stat_init);
    resolve("zip_stat_index", z.stat_index);
    resolve("zip_fopen_index", z.fopen_index);
    resolve("zip_fread", z.fread);
    resolve("zip_file_strerror", z.file_strerror);
    resolve("zip_fclose", z.fclose);
    return z; // the library stays loaded for the table's functions
}

const TLibZip& LibZip() {
    // A throw from LoadLibZip leaves the static uninitialised, which is what makes the next call
    // load again.
    static const TLibZip lib = LoadLibZip(ZV_LIBZIP_SONAME);
    return lib;
}
