// The tests' private CUPS print server.
#include "tests/app/print/CupsServer.h"

#include "tests/graphics/pdf/PdfTestUtil.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs a throwaway cupsd inside a temporary folder and wraps the CUPS command line tools around
// it. Start builds the folder, writes the configuration, spawns the daemon and waits until it
// answers; AddQueue, WaitIdle and JobCount then work by running lpadmin or lpstat. CUPS_SERVER
// ties these steps together, since it sends CUPS clients to the private socket, so it has to be
// set before the first of them runs. FFailure carries the outcome: while it is empty the server is
// usable, and once it is set AddQueue refuses at once.
extern char** environ;

namespace fs = std::filesystem;
using zvpdftest::RunTool;

namespace {

// A PDF printer for the scheduler: jobs pass pdftopdf and reach the device as PDF.
constexpr const char* kPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "ZVPDF.PPD"
*Manufacturer: "Zorvand tests"
*Product: "(PDF file)"
*ModelName: "PDF file"
*ShortNickName: "PDF file"
*NickName: "PDF file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*OpenUI *Resolution/Resolution: PickOne
*OrderDependency: 10 AnySetup *Resolution
*DefaultResolution: 600dpi
*Resolution 600dpi/600 dpi: "<</HWResolution[600 600]>>setpagedevice"
*CloseUI: *Resolution
)PPD";

// Wraps a value for the shell command line. Nothing inside is escaped, so the value must not
// contain a single quote itself.
std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

// The account the scheduler runs its filters as: "lp" for root (cupsd refuses root), else
// the user running the tests.
std::pair<std::string, std::string> FilterAccount() {
    // The pair is user then group, the order in which WriteConfig unpacks it.
    if (geteuid() == 0) return {"lp", "lp"};
    const passwd* pw = getpwuid(geteuid());
    const group* gr = getgrgid(getegid());
    return {pw ? pw->pw_name : "nobody", gr ? gr->gr_name : "nogroup"};
}

} // namespace

// The static is built on the first call, which runs Start, and destroyed at process exit, which
// runs Stop.
TCupsServer& TCupsServer::Instance() {
    static TCupsServer server;
    return server;
}

TCupsServer::TCupsServer() {
    Start();
}

TCupsServer::~TCupsServer() {
    Stop();
}

bool TCupsServer::WriteConfig() {
    for (const char* sub : {"conf", "spool", "cache", "state", "log", "out"}) {
        // The mode is set by a separate chmod because the umask trims the mode of a newly created
        // folder but not that of chmod.
        fs::create_directories(FDir + sub);
        // The scheduler's filters run under another account and write into these.
        chmod((FDir + sub).c_str(), 0777);
    }
    const auto [user, group] = FilterAccount();
    // The unnamed stream is flushed and closed at the end of the statement, so the file is
    // complete before Start spawns the daemon that reads it.
    std::ofstream(FDir + "conf/cupsd.conf")
        << "Listen " << FSocket << "\nLogLevel warn\nErrorLog " << FDir << "log/error_log\n"
        << "WebInterface No\nBrowsing Off\nDefaultAuthType None\n"
        << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        << "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n"
        << "</Policy>\n";
    // FileDevice Yes is what lets the scheduler accept the file: URIs that AddQueue gives its
    // queues.
    std::ofstream(FDir + "conf/cups-files.conf")
        << "FileDevice Yes\nServerRoot " << FDir << "conf\nRequestRoot " << FDir
        << "spool\nCacheDir " << FDir << "cache\nStateDir " << FDir << "state\nTempDir " << FDir
        << "spool\nErrorLog " << FDir << "log/error_log\nAccessLog " << FDir
        << "log/access_log\nPageLog " << FDir << "log/page_log\nUser " << user << "\nGroup "
        << group << "\nSandboxing relaxed\n";
    std::ofstream(FDir + "zvpdf.ppd") << kPpd;
    return true;
}

void TCupsServer::Start() {
    if (!zvpdftest::HaveTool("cupsd") && !fs::exists("/usr/sbin/cupsd")) {
        FFailure = "cupsd is not installed";
        return;
    }
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zvcupsXXXXXX";
    if (!mkdtemp(pattern)) {
        FFailure = "no temporary folder";
        return;
    }
    // mkdtemp creates the folder with mode 0700. Under root the filters run as lp and could not
    // reach the subfolders without the wider mode.
    chmod(pattern, 0755);
    FDir = std::string(pattern) + "/";
    FSocket = FDir + "cups.sock";
    WriteConfig();
    // Named strings keep the buffers alive that argv points into until posix_spawn has returned.
    const std::string conf = FDir + "conf/cupsd.conf", files = FDir + "conf/cups-files.conf";
    // With -f the scheduler stays in the foreground, so the spawned pid remains the daemon's own
    // and Stop can signal and reap it.
    const char* argv[] = {"/usr/sbin/cupsd", "-f",   "-c", conf.c_str(), "-s",
                          files.c_str(),     nullptr};
    if (posix_spawn(&FPid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        FPid = 0;
        FFailure = "cupsd could not be started";
        return;
    }
    setenv("CUPS_SERVER", FSocket.c_str(), 1);
    for (int i = 0; i < 200; ++i) { // up to 20 s for the scheduler to listen
        // The socket file is tested first, which saves running lpstat while there is nothing to
        // connect to; lpstat -r then confirms that the scheduler really answers.
        if (fs::exists(FSocket) && RunTool("lpstat -r").Out.find("is running") != std::string::npos)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The log has to be read before Stop, which deletes the folder it lies in.
    FFailure = "cupsd did not come up: " + zvpdftest::RunTool("cat " + FDir + "log/error_log").Out;
    Stop();
}

bool TCupsServer::AddQueue(const std::string& name, const std::string& outFile, int topMarginPt) {
    if (!FFailure.empty()) return false;
    std::string ppd = FDir + "zvpdf.ppd";
    // A margin gets a PPD of its own, named after the queue, so the shared zvpdf.ppd stays as it
    // is for other queues.
    if (topMarginPt > 0) {
        std::string text = kPpd;
        const std::string area = "*ImageableArea A4/A4: \"0 0 595 842\"";
        // The upper edge of the area drops by the margin: 20 points turn "0 0 595 842" into "0 0
        // 595 822". The searched text must match the line in kPpd exactly, because replace throws
        // when find returns npos.
        text.replace(text.find(area), area.size(),
                     "*ImageableArea A4/A4: \"0 0 595 " + std::to_string(842 - topMarginPt) + "\"");
        ppd = FDir + name + ".ppd";
        std::ofstream(ppd) << text;
    }
    // Placed after -p, the -E option enables the queue and makes it accept jobs; before -p it
    // would ask for encryption instead.
    const auto r = RunTool("lpadmin -p " + name + " -E -v " + Quoted("file://" + outFile) + " -P " +
                           Quoted(ppd));
    if (r.Status != 0) FFailure = "lpadmin: " + r.Out;
    return r.Status == 0;
}

bool TCupsServer::WaitIdle(const std::string& queue) const {
    for (int i = 0; i < 600; ++i) { // up to a minute on a loaded machine
        if (RunTool("lpstat -W not-completed -o " + queue).Out.empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

int TCupsServer::JobCount(const std::string& queue) const {
    const std::string out = RunTool("lpstat -W all -o " + queue).Out;
    int lines = 0;
    // lpstat prints one line per job, so the newlines are the count, and empty output gives 0.
    for (char c : out)
        lines += c == '\n';
    return lines;
}

void TCupsServer::Stop() {
    // Safe to repeat: the pid and the folder name are cleared after use, so the destructor finds
    // nothing left to do after an earlier Stop. The daemon is reaped before the folder goes, so it
    // no longer writes there during the removal.
    if (FPid > 0) {
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
        FPid = 0;
    }
    if (!FDir.empty()) {
        // With an error_code remove_all reports failure without throwing, which matters because
        // the destructor comes through here.
        std::error_code ec;
        fs::remove_all(FDir, ec);
        FDir.clear();
    }
}

// The process id keeps test processes running side by side apart. The file lies outside the
// server's folder, so Stop does not remove it and TearDown does.
std::string CupsJobFile(const std::string& queue) {
    return "/tmp/zvcups-" + queue + "-" + std::to_string(getpid()) + ".pdf";
}

void TCupsQueueEnvironment::SetUp() {
    TCupsServer& cups = TCupsServer::Instance();
    if (cups.Failure().empty()) cups.AddQueue(FQueue, FJobFile);
}

void TCupsQueueEnvironment::TearDown() {
    if (FStopServer) TCupsServer::Instance().Stop();
    std::filesystem::remove(FJobFile);
}
