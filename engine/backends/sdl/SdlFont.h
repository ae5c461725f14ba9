// Text rasterising with SDL_ttf and a system font found through fontconfig (no font file ships with
// the game). Works without a display, so headless runs draw the same text as the window.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/ui/Font.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class SdlFontRasterizer final : public FontRasterizer {
public:
    /// `family` is a fontconfig family name; the bold face is looked up as the same family, bold.
    explicit SdlFontRasterizer(std::string family = "DejaVu Sans");
    ~SdlFontRasterizer() override;
    SdlFontRasterizer(const SdlFontRasterizer&) = delete;
    SdlFontRasterizer& operator=(const SdlFontRasterizer&) = delete;

    bool Render(const TextRequest& request, TextImage& out) override;

    /// The font file fontconfig matched for the regular or bold face ("" when none). Both faces
    /// are looked up on the first call (a missing one is warned about then), not before.
    const std::string& FontFile(bool bold);
    /// Whether the font files have been looked up yet.
    bool LookedUp() const { return m_LookedUp; }

private:
    TTF_Font* FontFor(bool bold, int pixelSize);
    void Warn(const std::string& message);

    std::string m_Family;
    bool m_TtfReady = false;
    bool m_LookedUp = false;
    std::array<std::string, 2> m_Files;
    std::map<std::pair<bool, int>, TTF_Font*> m_Fonts;
    bool m_Warned = false;
};

/// When the installed rasteriser looks its font files up.
enum class FontLookup {
    /// At once: a missing font is posted as a notice as the game starts, whatever it draws.
    AtStart,
    /// With the first text drawn: a process that draws no text (the scenario runner) asks
    /// fontconfig nothing.
    AtFirstText,
};

/// Installs an SdlFontRasterizer as the texts' rasteriser unless one is installed already.
void InstallSdlFonts(FontLookup lookup = FontLookup::AtStart);

} // namespace engine
