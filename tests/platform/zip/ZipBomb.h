// Archives made by hand for the zip tests: deflated runs of zeros of any length (the same
// flushed block repeated, so a 2 GiB entry takes about 2 MB) under a header that may state
// another size than the data inflates to.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

namespace zip_test {

inline void Put16(std::string& s, unsigned v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

inline void Put32(std::string& s, std::uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// Raw deflate data of AMiB mebibytes of zeros; ACrc gets their CRC-32.
inline std::string DeflatedZeros(std::uint32_t AMiB, std::uint32_t& ACrc) {
    const std::string zeros(1 << 20, '\0');
    auto deflateOnce = [](const std::string& in, int flush) {
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        std::string out(1 << 16, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        out.resize(out.size() - z.avail_out);
        deflateEnd(&z);
        return out;
    };
    std::string block = deflateOnce(zeros, Z_FULL_FLUSH);
    std::string data;
    uLong crcBlock = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), zeros.size());
    uLong crc = 0;
    for (std::uint32_t i = 0; i < AMiB; ++i) {
        data += block;
        crc = crc32_combine(crc, crcBlock, static_cast<z_off_t>(zeros.size()));
    }
    data += deflateOnce(std::string(), Z_FINISH); // an empty final block
    ACrc = static_cast<std::uint32_t>(crc);
    return data;
}

// A one-entry archive with method 8 whose headers state AStatedSize.
inline std::string OneEntryZip(const std::string& AName, const std::string& AData,
                               std::uint32_t ACrc, std::uint32_t AStatedSize) {
    std::string z;
    Put32(z, 0x04034b50);
    Put16(z, 20), Put16(z, 0), Put16(z, 8), Put16(z, 0), Put16(z, 0);
    Put32(z, ACrc), Put32(z, static_cast<std::uint32_t>(AData.size())), Put32(z, AStatedSize);
    Put16(z, static_cast<unsigned>(AName.size())), Put16(z, 0);
    z += AName + AData;
    std::size_t central = z.size();
    Put32(z, 0x02014b50);
    Put16(z, 20), Put16(z, 20), Put16(z, 0), Put16(z, 8), Put16(z, 0), Put16(z, 0);
    Put32(z, ACrc), Put32(z, static_cast<std::uint32_t>(AData.size())), Put32(z, AStatedSize);
    Put16(z, static_cast<unsigned>(AName.size())), Put16(z, 0), Put16(z, 0), Put16(z, 0);
    Put16(z, 0), Put32(z, 0), Put32(z, 0);
    z += AName;
    std::size_t centralSize = z.size() - central;
    Put32(z, 0x06054b50);
    Put16(z, 0), Put16(z, 0), Put16(z, 1), Put16(z, 1);
    Put32(z, static_cast<std::uint32_t>(centralSize)),
        Put32(z, static_cast<std::uint32_t>(central));
    Put16(z, 0);
    return z;
}

} // namespace zip_test
