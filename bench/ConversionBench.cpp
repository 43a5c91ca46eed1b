// Converts PDF files with the program's own conversion run (the progress window's real run,
// offscreen, into a fresh temporary folder at quality 75 and 24 bits per pixel) and prints how
// long it took, how many pages it wrote and the peak memory, one "name=value" line each.
//
//   velmora_bench [PDF...]      any PDF files; without one, the 117-page corpus document

#include "conversion/frmProgress.h"
#include "platform/Shell.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

using conversion::frmProgress;

namespace {

namespace fs = std::filesystem;

struct Written {
    int jpegFiles = 0;
    int otherFiles = 0;
};

Written CountWritten(const fs::path& folder) {
    Written written;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".jpg") {
            ++written.jpegFiles;
        } else {
            ++written.otherFiles;
        }
    }
    return written;
}

void PrintUsage() {
    std::fprintf(stderr, "usage: velmora_bench [PDF...]  (any PDF files; without one, %s)\n",
                 VELMORA_BENCH_DEFAULT_PDF);
}

double PeakMemoryMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in kilobytes
}

settings::Options OptionsFor(const std::string& outputFolder) {
    settings::Options options;
    options.txtOutputFolder = outputFolder;
    options.sldJPGQuality = 75;
    options.rbJPG24bpp = true;
    options.rbJPG8bpp = false;
    return options;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    std::vector<std::string> documents(argv + 1, argv + argc);
    if (documents.empty()) {
        documents.emplace_back(VELMORA_BENCH_DEFAULT_PDF);
    }
    for (const std::string& document : documents) {
        if (!fs::is_regular_file(document)) {
            std::fprintf(stderr, "velmora_bench: no such PDF file: %s\n", document.c_str());
            PrintUsage();
            return 2;
        }
    }

    QTemporaryDir temporary;
    if (!temporary.isValid()) {
        std::fprintf(stderr, "velmora_bench: cannot make a temporary folder\n");
        return 1;
    }
    const fs::path outputFolder = fs::path(temporary.path().toStdString()) / "out";
    fs::create_directory(outputFolder);
    const settings::Options options = OptionsFor(outputFolder.string());
    // The finished run would hand the folder to the desktop.
    platform::SetShellHandler([](const std::string&, const std::string&) {});

    QWidget owner;
    QListWidget lvPhoto(&owner);
    for (const std::string& document : documents) {
        lvPhoto.addItem(QString::fromStdString(document));
    }

    double seconds = 0;
    {
        frmProgress window(&owner, lvPhoto, [options] { return options; });
        // The run itself, without the window's one-second wait before it begins. It returns
        // showing its end state, by which time every file is written.
        const auto start = std::chrono::steady_clock::now();
        window.PhotoProcessingNow();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (window.lblStatus->text() != "Status: Completed.") {
            std::fprintf(stderr, "velmora_bench: the run ended with \"%s\"\n",
                         window.lblStatus->text().toUtf8().constData());
            return 1;
        }
    }

    const Written written = CountWritten(outputFolder);
    if (written.otherFiles != 0) {
        std::fprintf(stderr, "velmora_bench: %d files other than JPEG files were left\n",
                     written.otherFiles);
        return 1;
    }
    std::printf("documents=%zu\n", documents.size());
    std::printf("pages=%d\n", written.jpegFiles);
    std::printf("seconds=%.3f\n", seconds);
    std::printf("pages_per_second=%.2f\n", written.jpegFiles / seconds);
    std::printf("peak_memory_mb=%.1f\n", PeakMemoryMegabytes());
    return 0;
}
