// The start-up benchmark's peer: the least a windowed program does before
// its first picture. It opens a window of the given size, fills and
// presents one frame, and ends at once, as the installer driven to its first
// page does.

#include <SDL2/SDL.h>

#include <cstdlib>

int main(int argc, char **argv) {
  const int iWidth = argc > 2 ? std::atoi(argv[1]) : 500;
  const int iHeight = argc > 2 ? std::atoi(argv[2]) : 375;
  // The window surface in memory, as the installer presents its frames: no
  // graphics context is made behind it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 2;
  SDL_Window *pw = SDL_CreateWindow("Start-up", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, iWidth, iHeight, 0);
  if (pw == nullptr) return 3;
  SDL_Surface *ps = SDL_GetWindowSurface(pw);
  if (ps == nullptr) return 4;
  SDL_FillRect(ps, nullptr, SDL_MapRGB(ps->format, 0x40, 0x60, 0x80));
  if (SDL_UpdateWindowSurface(pw) != 0) return 5;
  std::_Exit(0);
}
