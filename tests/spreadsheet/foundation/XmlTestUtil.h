// Helpers of the XML tests: a stream that hands out few bytes per read, and a reader that
// records its callbacks as one line each.
#pragma once

#include "platform/rtl/Streams.h"
#include "spreadsheet/foundation/vrkPXML.h"

#include <algorithm>
#include <cstring>
#include <string>

// Reads at most AStep bytes per call, so every construct gets cut somewhere.
class TTrickleStream : public rtl::TMemoryStream {
public:
    TTrickleStream(std::string ABytes, std::size_t AStep)
        : rtl::TMemoryStream(std::move(ABytes)), FStep(AStep) {}
    std::size_t Read(void* ABuffer, std::size_t ACount) override {
        return rtl::TMemoryStream::Read(ABuffer, std::min(ACount, FStep));
    }

private:
    std::size_t FStep;
};

// "B name attr=value ... [text]" per start tag, "E name" per end tag, "D"/"C" for declarations
// and comments.
class TRecorder : public TVrkReadXML {
public:
    std::string Log;
    bool StopAfterEveryEnd = false;

    void BeginTag() override {
        Log += "B " + QName();
        for (int i = 0; i < Attributes().Count(); ++i)
            Log += " " + Attributes().GetAttributes(i) + "=" + Attributes().GetValues(i);
        if (HasText()) Log += " [" + Text() + "]";
        Log += "\n";
    }
    void EndTag() override {
        Log += "E " + QName() + "\n";
        if (StopAfterEveryEnd) RequestStop();
    }
    void Declaration() override {
        TVrkReadXML::Declaration();
        Log += "D " + Tag() + "\n";
    }
    void Comment() override { Log += "C " + std::string(CommentText()) + "\n"; }

    std::string Read(const std::string& AXml) {
        rtl::TMemoryStream s(AXml);
        Log.clear();
        LoadFromStream(&s);
        return Log;
    }
};
