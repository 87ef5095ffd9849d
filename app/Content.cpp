// Where the app finds its content and keeps its data, and the system fonts it draws with.
#include "app/Content.hpp"

#include <cstdlib>
#include <vector>

#include "app/Audio.hpp"

namespace app {

namespace fs = std::filesystem;

fs::path DataDir(const Options& o) {
    if (!o.dataDir.empty()) return o.dataDir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "bijak";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/bijak";
    return fs::path(".bijak");
}

fs::path ContentDir(const Options& o) {
    if (!o.contentDir.empty()) return o.contentDir;
    if (const char* env = std::getenv("BIJAK_CONTENT"); env && *env) return env;
    // Beside the binary when installed, else the source tree the binary was built from.
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && fs::is_directory(exe.parent_path() / "content")) return exe.parent_path() / "content";
    return fs::path(BIJAK_SOURCE_DIR) / "content";
}

// The fonts come from Debian packages that scripts/deps installs: a main font made for
// children learning to read, and a fallback with the CJK glyphs.
bool IndexFonts(core::Resources& resources, std::string& error) {
    struct Choice {
        const char* key;
        std::vector<const char*> files;
    };
    const Choice choices[] = {
        {"main", {"/usr/share/fonts/truetype/andika/Andika-Regular.ttf",
                  "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"}},
        {"bold", {"/usr/share/fonts/truetype/andika/Andika-Bold.ttf",
                  "/usr/share/fonts/truetype/andika/Andika-Regular.ttf"}},
        {"fallback", {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"}},
    };
    for (const auto& choice : choices) {
        if (resources.Has(core::AssetKind::Font, choice.key)) continue;  // the content's own
        for (const char* file : choice.files) {
            if (fs::exists(file)) {
                resources.Add(core::AssetKind::Font, choice.key, {file, 0.0f});
                break;
            }
        }
        if (!resources.Has(core::AssetKind::Font, choice.key)) {
            error = std::string("font \"") + choice.key + "\" not found; run scripts/deps";
            return false;
        }
    }
    return true;
}

void MeasureSounds(core::Resources& resources) {
    for (const auto& key : resources.Keys(core::AssetKind::Sound)) {
        core::Resources::Entry entry = *resources.Find(core::AssetKind::Sound, key);
        if (entry.lengthSeconds <= 0 && entry.file.extension() == ".wav") {
            entry.lengthSeconds = WavLengthSeconds(entry.file.string());
            resources.Add(core::AssetKind::Sound, key, entry);
        }
    }
}

}  // namespace app
