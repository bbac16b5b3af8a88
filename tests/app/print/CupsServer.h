// A private CUPS print server for the tests: its own configuration, spool and socket in a
// temporary folder, and queues that keep each job as a PDF file (a file: device behind a small
// PPD whose only filter is pdftopdf). The process's printing is pointed at it through
// CUPS_SERVER, so it must start before the first printer query of the process.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <sys/types.h>

class TCupsServer {
public:
    // The one server of the test process, started on first use; Failure() says why there is
    // none (no cupsd, or it did not come up).
    static TCupsServer& Instance();
    ~TCupsServer();

    const std::string& Failure() const { return FFailure; }
    // Adds a queue writing each job to `outFile`; false with Failure() set when refused. A top
    // margin (points) leaves the paper's top edge out of the queue's printable area, which the
    // server then reports as the media's top margin.
    bool AddQueue(const std::string& name, const std::string& outFile, int topMarginPt = 0);
    // Waits until the queue has no pending job; false after a minute.
    bool WaitIdle(const std::string& queue) const;
    // Number of jobs the queue has taken, finished or not.
    int JobCount(const std::string& queue) const;
    // Stops the daemon (by its pid) and removes its folder.
    void Stop();

private:
    TCupsServer();
    void Start();
    bool WriteConfig();

    std::string FDir; // with a trailing '/'
    std::string FSocket;
    pid_t FPid = 0;
    std::string FFailure;
};

// The file a test queue writes its jobs to: named by the queue and the process id.
std::string CupsJobFile(const std::string& queue);

// A queue of the test process's print server, added before any test asks for printers; its
// job file goes at the end, and with `stopServer` the server too.
class TCupsQueueEnvironment : public ::testing::Environment {
public:
    TCupsQueueEnvironment(std::string queue, bool stopServer)
        : FQueue(std::move(queue)), FJobFile(CupsJobFile(FQueue)), FStopServer(stopServer) {}
    void SetUp() override;
    void TearDown() override;

private:
    std::string FQueue, FJobFile;
    bool FStopServer;
};
