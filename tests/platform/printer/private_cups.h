// A CUPS server of a test's own, for the tests that print through a real spooler: the LPT1
// port's own tests and the calendar's print paths run whole.
#pragma once

#include "printer/printer_port.h"

#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace qb::testing {

// A CUPS server of the test's own: cupsd started in the foreground on a private socket, with
// its configuration, spool and logs in a private folder, and CUPS_SERVER pointing to it. Its
// queue `kQueue` prints to a file (FileDevice Yes) through a filter that passes the document
// through, so that the file holds the job's text as the spooler got it.
class PrivateCups : public ::testing::Test {
protected:
    static constexpr const char* kQueue = "quillbook-test";

    void SetUp() override {
        cupsd_ = FindCupsProgram("cupsd");
        if (!cupsd_) {
            GTEST_SKIP() << "cupsd (Debian package cups-daemon) is not installed: the real "
                            "spooler is not tested";
        }
        // The filter runs as the spooler's own user, which must reach it.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::group_exec |
                                                     std::filesystem::perms::others_read |
                                                     std::filesystem::perms::others_exec);
        for (const char* sub : {"spool/tmp", "log", "cache", "state", "filter"}) {
            std::filesystem::create_directories(dir / sub);
        }
        WriteBytes(dir / "filter/passthrough", "#!/bin/sh\nexec cat \"$6\"\n");
        std::filesystem::permissions(
            dir / "filter/passthrough",
            std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                std::filesystem::perms::others_exec);
        WriteBytes(dir / "text.ppd", PpdText(dir / "filter/passthrough"));
        WriteBytes(dir / "cupsd.conf", "Listen " + Socket() +
                                           "\n"
                                           "LogLevel warn\n"
                                           "Browsing Off\n"
                                           "WebInterface No\n"
                                           "DefaultAuthType None\n"
                                           "<Location />\nOrder Allow,Deny\nAllow all\n"
                                           "</Location>\n"
                                           "<Policy default>\n<Limit All>\nOrder Allow,Deny\n"
                                           "Allow all\n</Limit>\n</Policy>\n");
        std::string settings = "FileDevice Yes\n"
                               "ServerRoot " +
                               dir.path() + "\nStateDir " + dir / "state" + "\nCacheDir " +
                               dir / "cache" + "\nRequestRoot " + dir / "spool" + "\nTempDir " +
                               dir / "spool/tmp" + "\nAccessLog " + dir / "log/access_log" +
                               "\nErrorLog " + dir / "log/error_log" + "\nPageLog " +
                               dir / "log/page_log" + "\nPrintcap " + dir / "printcap" + "\n";
        if (getuid() != 0) {
            // Not root: the spooler runs as the test's own user and group.
            const std::string group = std::to_string(getgid());
            settings += "User " + std::to_string(getuid()) + "\nGroup " + group + "\n";
        } else {
            settings += "SystemGroup root\n";
        }
        WriteBytes(dir / "cups-files.conf", settings);

        server_.emplace("CUPS_SERVER", Socket());
        // The test's own lpoptions must not name another default.
        home_.emplace("HOME", dir.path());
        const std::string command = *cupsd_ + " -f -c " + dir / "cupsd.conf" + " -s " +
                                    dir / "cups-files.conf" + " >" + dir / "log/cupsd.out" +
                                    " 2>&1 & echo $! >" + dir / "cupsd.pid";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_TRUE(WaitForServer()) << "cupsd did not start: " << ReadBytes(dir / "log/cupsd.out")
                                     << ReadBytes(dir / "log/error_log");
        ASSERT_EQ(Admin("lpadmin -p " + std::string(kQueue) + " -E -v file://" + Output() + " -P " +
                        dir / "text.ppd"),
                  0)
            << ReadBytes(dir / "log/error_log");
    }

    void TearDown() override {
        const std::string pid = ReadBytes(dir / "cupsd.pid");
        if (!pid.empty()) {
            kill(static_cast<pid_t>(std::stol(pid)), SIGTERM);
            for (int i = 0; i < 100 && std::filesystem::exists(dir / "state/cupsd.pid"); ++i) {
                usleep(50'000);
            }
        }
    }

    static std::optional<std::string> FindCupsProgram(const char* name) {
        for (const char* folder : {"/usr/sbin/", "/usr/local/sbin/", "/usr/bin/", "/sbin/"}) {
            if (auto found = FindOnPath(std::string(folder) + name)) {
                return found;
            }
        }
        return FindOnPath(name);
    }

    // A printer description whose one filter passes text/plain through unchanged.
    static std::string PpdText(const std::string& filter) {
        return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
               "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
               "*PCFileName: \"TEXT.PPD\"\n*Manufacturer: \"quillbook\"\n*Product: \"(Text)\"\n"
               "*ModelName: \"Text Printer\"\n*ShortNickName: \"Text Printer\"\n"
               "*NickName: \"Text Printer\"\n*PSVersion: \"(3010.000) 0\"\n"
               "*LanguageLevel: \"3\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n"
               "*FileSystem: False\n*Throughput: \"1\"\n"
               "*cupsFilter: \"text/plain 0 " +
               filter +
               "\"\n"
               "*OpenUI *PageSize: PickOne\n*DefaultPageSize: Letter\n*PageSize Letter: \"\"\n"
               "*CloseUI: *PageSize\n*DefaultImageableArea: Letter\n"
               "*ImageableArea Letter: \"0 0 612 792\"\n*DefaultPaperDimension: Letter\n"
               "*PaperDimension Letter: \"612 792\"\n";
    }

    std::string Socket() const { return dir / "cups.sock"; }
    std::string Output() const { return dir / "printed.txt"; }

    // A CUPS administration command (lpadmin, cupsdisable, ...) against the private server.
    int Admin(const std::string& command) {
        const std::optional<std::string> program =
            FindCupsProgram(command.substr(0, command.find(' ')).c_str());
        if (!program) {
            ADD_FAILURE() << "no " << command.substr(0, command.find(' '))
                          << " (Debian package cups-client)";
            return -1;
        }
        const std::string line =
            *program + command.substr(command.find(' ')) + " >>" + dir / "log/admin.out" + " 2>&1";
        return std::system(line.c_str());
    }

    bool WaitForServer() {
        for (int i = 0; i < 200; ++i) {
            http_t* http = httpConnect2(Socket().c_str(), 0, nullptr, AF_UNSPEC,
                                        HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
            if (http != nullptr) {
                httpClose(http);
                return true;
            }
            usleep(50'000);
        }
        return false;
    }

    struct JobSeen {
        std::string title;
        ipp_jstate_t state = IPP_JSTATE_PENDING;
    };

    // The queue's jobs, oldest first, once none is pending or printing any more.
    std::vector<JobSeen> FinishedJobs() {
        std::vector<JobSeen> seen;
        for (int attempt = 0; attempt < 200; ++attempt) {
            seen.clear();
            http_t* http = httpConnect2(Socket().c_str(), 0, nullptr, AF_UNSPEC,
                                        HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
            cups_job_t* jobs = nullptr;
            const int count = cupsGetJobs2(http, &jobs, kQueue, 0, CUPS_WHICHJOBS_ALL);
            bool busy = false;
            for (int i = 0; i < count; ++i) {
                seen.push_back({jobs[i].title, jobs[i].state});
                busy = busy || jobs[i].state < IPP_JSTATE_STOPPED;
            }
            cupsFreeJobs(count, jobs);
            httpClose(http);
            if (!busy) {
                return seen;
            }
            usleep(50'000);
        }
        ADD_FAILURE() << "jobs still printing: " << ReadBytes(dir / "log/error_log");
        return seen;
    }

    ScratchDirectory dir;
    DosFiles files{dir.path()};
    std::optional<std::string> cupsd_;
    std::optional<EnvironmentGuard> server_;
    std::optional<EnvironmentGuard> home_;
};

} // namespace qb::testing
