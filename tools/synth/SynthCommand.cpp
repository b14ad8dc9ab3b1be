/*
 * Runs the command line: prints help or the list, or renders the chosen sounds into a directory
 * one after another. The status is 0 on success, 1 when a key, the directory or a file fails, and
 * 2 for wrong usage.
 */
#include "synth/SynthCommand.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "synth/SoundCatalog.h"
#include "synth/WavFile.h"

namespace Synth {

namespace {

void Usage(std::ostream& err) {
    err << "usage: clinic_synth --list\n"
           "       clinic_synth OUTDIR [KEY...]\n";
}

}  // namespace

int SynthCommand::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        Usage(err);
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--list") {
        for (const SoundRecipe& r : SoundCatalog::All()) {
            char line[96];
            // The key is a string_view, which need not end in a zero, so its length is passed as
            // the precision.
            std::snprintf(line, sizeof line, "%-24.*s %-7s %7.3f s\n",
                          static_cast<int>(r.key.size()), r.key.data(), SoundKindName(r.kind),
                          r.seconds);
            out << line;
        }
        return 0;
    }
    // A lone "-" passes as a directory name.
    if (args[0].size() > 1 && args[0][0] == '-') {
        err << "clinic_synth: unknown option " << args[0] << "\n";
        Usage(err);
        return 2;
    }

    // Keys are all looked up before anything is written, so a mistyped one leaves the disk
    // untouched.
    std::vector<const SoundRecipe*> chosen;
    for (size_t i = 1; i < args.size(); ++i) {
        const SoundRecipe* r = SoundCatalog::Find(args[i]);
        if (!r) {
            err << "clinic_synth: no sound with the key \"" << args[i]
                << "\" (clinic_synth --list shows them)\n";
            return 1;
        }
        chosen.push_back(r);
    }
    if (chosen.empty())
        for (const SoundRecipe& r : SoundCatalog::All())
            chosen.push_back(&r);

    std::filesystem::path dir(args[0]);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A directory that already exists is not an error.
    if (ec) {
        err << "clinic_synth: cannot make " << dir.string() << ": " << ec.message() << "\n";
        return 1;
    }
    for (const SoundRecipe* r : chosen) {
        std::string error;
        std::filesystem::path file = dir / SoundCatalog::FileName(*r);
        // The first failure ends the run; files written before it stay.
        if (!WavFile::Write(file.string(), SoundCatalog::Encode(*r, SoundCatalog::Render(*r)),
                            error)) {
            err << "clinic_synth: " << error << "\n";
            return 1;
        }
        // A sound stored in the other format before would be found first.
        for (const char* other : {".wav", ".ogg"}) {
            std::filesystem::path stale = file;
            stale.replace_extension(other);
            // Removing a file that isn't there is the normal case, so `ec` is not looked at.
            if (stale != file)
                std::filesystem::remove(stale, ec);
        }
    }
    return 0;
}

}  // namespace Synth
