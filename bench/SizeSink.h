// A stream that keeps only the size of what is written to it: a bench times the writer, not a
// growing buffer.
#pragma once

#include "platform/rtl/Streams.h"

#include <cstddef>
#include <cstdint>

class TSizeSink : public rtl::TStream {
public:
    std::size_t Bytes = 0;
    std::size_t Read(void*, std::size_t) override { return 0; }
    std::size_t Write(const void*, std::size_t ACount) override {
        Bytes += ACount;
        return ACount;
    }
    std::int64_t Seek(std::int64_t, rtl::TSeekOrigin) override {
        return static_cast<std::int64_t>(Bytes);
    }
    std::int64_t Size() const override { return static_cast<std::int64_t>(Bytes); }
    void SetSize(std::int64_t) override {}
};
