// Text rasterising with SDL_ttf and a system font found through fontconfig (no font file ships with
// the game). Works without a display, so headless runs draw the same text as the window.
#pragma once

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

    /// The font file fontconfig matched for the regular or bold face ("" when none).
    const std::string& FontFile(bool bold);

private:
    TTF_Font* FontFor(bool bold, int pixelSize);
    void Warn(const std::string& message);

    std::string m_Family;
    bool m_TtfReady = false;
    bool m_Looked[2] = {false, false};
    std::string m_Files[2];
    std::map<std::pair<bool, int>, TTF_Font*> m_Fonts;
    bool m_Warned = false;
};

/// Installs an SdlFontRasterizer as the texts' rasteriser unless one is installed already, and
/// looks its font files up (a missing font is posted as a notice then).
void InstallSdlFonts();

} // namespace engine
