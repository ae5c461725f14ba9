// Logical screen size shared by the backend, cameras and UI.
#include "engine/platform/Screen.h"

namespace engine::Screen {
namespace {
int g_Width = 1080;
int g_Height = 1920;
float g_Dpi = 96.0f;
} // namespace

int Width() {
    return g_Width;
}
int Height() {
    return g_Height;
}
void SetSize(int width, int height) {
    g_Width = width > 0 ? width : 1;
    g_Height = height > 0 ? height : 1;
}
float Dpi() {
    return g_Dpi;
}
void SetDpi(float dpi) {
    g_Dpi = dpi;
}

} // namespace engine::Screen
