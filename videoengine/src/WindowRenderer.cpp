#include "WindowRenderer.h"

#include <SDL2/SDL.h>

#include <optional>
#include <string>

#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

// GLX_MESA_query_renderer's attribute: whether the current context's renderer is hardware.
constexpr int kGlxRendererAccelerated = 0x8186;
using QueryRendererInteger = int (*)(int attribute, unsigned int* value);

// Asked of the OpenGL context SDL's OpenGL renderer has just made current. A
// driver that cannot tell (no such query) is taken for a hardware one.
bool drawnBySoftwareOpenGl(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strcmp(info.name, "opengl") != 0) return false;
    const auto query =
        reinterpret_cast<QueryRendererInteger>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
    unsigned int accelerated = 1;
    return query && query(kGlxRendererAccelerated, &accelerated) && accelerated == 0;
}

int softwareDriver()
{
    for (int driver = 0; driver < SDL_GetNumRenderDrivers(); ++driver) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(driver, &info) == 0 && SDL_strcmp(info.name, "software") == 0) return driver;
    }
    return -1;
}

// SDL's software renderer presents through the window's framebuffer, which SDL
// would otherwise make an OpenGL texture of, drawn by the same rasteriser. The
// hint is read when the framebuffer is made; other SDL users get theirs back.
SDL_Renderer* softwareRendererOnXImages(SDL_Window* window, int driver)
{
    const char* current = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    const std::optional<std::string> previous = current ? std::optional<std::string>(current) : std::nullopt;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, driver, 0);
    if (previous) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, previous->c_str());
    else SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    return renderer;
}

}  // namespace

SDL_Renderer* createWindowRenderer(SDL_Window* window)
{
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer || !drawnBySoftwareOpenGl(renderer)) return renderer;
    const int driver = softwareDriver();
    if (driver < 0) return renderer;
    SDL_DestroyRenderer(renderer);
    renderer = softwareRendererOnXImages(window, driver);
    if (renderer) {
        vtrace(4, "sdl_create_rend, OpenGL is drawn in software: the software renderer draws the window");
        return renderer;
    }
    vtrace(3, "sdl_create_rend, software renderer: %s", SDL_GetError());
    return SDL_CreateRenderer(window, -1, 0);
}

}  // namespace lumoro::videoengine
