// libzip, loaded when the first archive is opened: no program links it, so a start does not pay
// for loading it and the libraries it brings. Only its types come from <zip.h>; every call goes
// through the table below.
#pragma once

#include <zip.h>

// The libzip functions the archive reader calls.
struct TLibZip {
    decltype(&::zip_error_init) error_init;
    decltype(&::zip_error_fini) error_fini;
    decltype(&::zip_error_set) error_set;
    decltype(&::zip_error_strerror) error_strerror;
    decltype(&::zip_error_to_data) error_to_data;
    decltype(&::zip_source_buffer_create) source_buffer_create;
    decltype(&::zip_source_function_create) source_function_create;
    decltype(&::zip_source_free) source_free;
    decltype(&::zip_source_make_command_bitmap) source_make_command_bitmap;
    decltype(&::zip_source_seek_compute_offset) source_seek_compute_offset;
    decltype(&::zip_open_from_source) open_from_source;
    decltype(&::zip_discard) discard;
    decltype(&::zip_strerror) strerror;
    decltype(&::zip_get_num_entries) get_num_entries;
    decltype(&::zip_get_name) get_name;
    decltype(&::zip_stat_init) stat_init;
    decltype(&::zip_stat_index) stat_index;
    decltype(&::zip_fopen_index) fopen_index;
    decltype(&::zip_fread) fread;
    decltype(&::zip_file_strerror) file_strerror;
    decltype(&::zip_fclose) fclose;
};

// The file name (soname) of the libzip the program was built against.
const char* LibZipFileName();
// That library's table, loaded on the first call (thread-safe). Throws EZipError naming the
// library when it cannot be loaded or lacks a function; a later call tries again.
const TLibZip& LibZip();
// Loads the table from the library AFileName, found as dlopen finds it; throws as LibZip does.
TLibZip LoadLibZip(const char* AFileName);
