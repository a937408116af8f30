// Watches the X display for a page's heading, for the benchmark's "on screen" time.
//   screen_wait find R G B             prints "x y w h": the top-most block of text rows in
//                                      that colour (rows with 15 or more such pixels)
//   screen_wait dump x y w h FILE      writes the rectangle's pixels to FILE
//   screen_wait wait x y w h FILE S    prints the wall-clock time (s) at which the rectangle
//                                      first matches FILE (2 % of its pixels may differ),
//                                      polling every 2 ms for at most S seconds; exit 1 if not
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// BGRX pixels of the rectangle of the root window; empty on failure.
std::vector<unsigned char> Grab(xcb_connection_t* c, xcb_window_t root, const Rect& r) {
  std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> reply(
      xcb_get_image_reply(c,
                          xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, r.x, r.y, r.w, r.h,
                                        ~0u),
                          nullptr),
      &free);
  if (!reply) return {};
  const unsigned char* data = xcb_get_image_data(reply.get());
  const int length = xcb_get_image_data_length(reply.get());
  if (length != r.w * r.h * 4) return {};
  return std::vector<unsigned char>(data, data + length);
}

double Now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int Find(xcb_connection_t* c, xcb_window_t root, const xcb_screen_t* screen, int red, int green,
         int blue) {
  const Rect all{0, 0, screen->width_in_pixels, screen->height_in_pixels};
  const std::vector<unsigned char> px = Grab(c, root, all);
  if (px.empty()) return 2;
  auto near = [&](int i) {
    return std::abs(px[4 * i + 2] - red) <= 6 && std::abs(px[4 * i + 1] - green) <= 6 &&
           std::abs(px[4 * i] - blue) <= 6;
  };
  int top = -1, bottom = -1, left = all.w, right = -1;
  for (int y = 0; y < all.h; ++y) {
    int count = 0, first = -1, last = -1;
    for (int x = 0; x < all.w; ++x) {
      if (!near(y * all.w + x)) continue;
      ++count;
      if (first < 0) first = x;
      last = x;
    }
    if (count >= 15) {
      if (top < 0) top = y;
      bottom = y;
      left = std::min(left, first);
      right = std::max(right, last);
    } else if (top >= 0 && y - bottom > 3) {
      break;
    }
  }
  if (top < 0) return 1;
  // A margin around the glyphs, so that their edges are part of the match.
  const int x = std::max(0, left - 4), y = std::max(0, top - 4);
  std::printf("%d %d %d %d\n", x, y, std::min(all.w - x, right - left + 9),
              std::min(all.h - y, bottom - top + 9));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "screen_wait: cannot open the display\n");
    return 2;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t root = screen->root;
  if (mode == "find" && argc == 5) return Find(c, root, screen, atoi(argv[2]), atoi(argv[3]),
                                                atoi(argv[4]));
  if ((mode != "dump" || argc != 7) && (mode != "wait" || argc != 8)) {
    std::fprintf(stderr, "usage: screen_wait find R G B | dump x y w h FILE | wait x y w h FILE S\n");
    return 2;
  }
  const Rect r{atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5])};
  if (mode == "dump") {
    const std::vector<unsigned char> px = Grab(c, root, r);
    std::ofstream out(argv[6], std::ios::binary);
    out.write(reinterpret_cast<const char*>(px.data()), static_cast<std::streamsize>(px.size()));
    return px.empty() || !out ? 2 : 0;
  }
  std::ifstream in(argv[6], std::ios::binary);
  const std::vector<unsigned char> want((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  const int pixels = r.w * r.h;
  if (static_cast<int>(want.size()) != pixels * 4) return 2;
  const double deadline = Now() + atof(argv[7]);
  while (Now() < deadline) {
    const std::vector<unsigned char> px = Grab(c, root, r);
    if (!px.empty()) {
      int differ = 0;
      for (int i = 0; i < pixels; ++i) {
        const int d = std::abs(px[4 * i] - want[4 * i]) + std::abs(px[4 * i + 1] - want[4 * i + 1]) +
                      std::abs(px[4 * i + 2] - want[4 * i + 2]);
        if (d > 60) ++differ;
      }
      if (differ * 50 <= pixels) {
        std::printf("%.6f\n", Now());
        return 0;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return 1;
}
