#pragma once
// The SDL renderer of the conference window: SDL's first driver, except
// where that is OpenGL drawn by a software rasteriser (a machine without
// graphics drivers, a virtual or remote display). Such a rasteriser shades
// every pixel of every picture in software, several times the work of SDL's
// own software renderer, which copies a picture shown at its own size row by
// row into an X shared-memory image; the window then uses that renderer.

struct SDL_Renderer;
struct SDL_Window;

namespace lumoro::videoengine {

// Null with SDL's error set when no renderer could be made. On the main thread.
SDL_Renderer* createWindowRenderer(SDL_Window* window);

}  // namespace lumoro::videoengine
