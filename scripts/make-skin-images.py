#!/usr/bin/env python3
"""Draws the images of the window skin into skin/ (Python standard library only).

Shapes are rendered with 4x4 supersampling into RGBA canvases; PNGs are 8-bit
RGBA, the combo images 8-bit palette BMPs.
"""
import math
import os
import struct
import sys
import zlib

SS = 4  # supersampling per axis


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def blend(self, x, y, color, cover):
        if cover <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        r, g, b, a = color
        a = a * cover / 255.0
        dst = self.px[y * self.w + x]
        da = dst[3] / 255.0
        out_a = a + da * (1 - a)
        if out_a <= 0:
            return
        for i, c in enumerate((r, g, b)):
            dst[i] = (c * a + dst[i] * da * (1 - a)) / out_a
        dst[3] = out_a * 255.0

    def shape(self, inside, color, box=None):
        """Fills every pixel by the share of its subsamples for which inside(x, y) holds."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(math.floor(x0)) - 1), max(0, int(math.floor(y0)) - 1)
        x1, y1 = min(self.w, int(math.ceil(x1)) + 1), min(self.h, int(math.ceil(y1)) + 1)
        for py in range(y0, y1):
            for px in range(x0, x1):
                n = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS):
                            n += 1
                if n:
                    self.blend(px, py, color, n / (SS * SS))

    def save_png(self, path):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                raw.extend(int(round(max(0, min(255, c)))) for c in self.px[y * self.w + x])

        def chunk(kind, data):
            c = kind + data
            return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        png += chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)

    def save_bmp8(self, path):
        """8 bits per pixel with a palette; the canvas is flattened onto white."""
        pixels = []
        for p in self.px:
            a = p[3] / 255.0
            pixels.append(tuple(int(round(p[i] * a + 255 * (1 - a))) for i in range(3)))
        palette = sorted(set(pixels))
        step = 1
        while len(palette) > 256:
            step *= 2
            pixels = [tuple(min(255, (c // step) * step + step // 2) for c in p) for p in pixels]
            palette = sorted(set(pixels))
        index = {c: i for i, c in enumerate(palette)}
        row = (self.w + 3) & ~3
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            line = bytes(index[pixels[y * self.w + x]] for x in range(self.w))
            data += line + b"\0" * (row - self.w)
        pal = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in palette)
        pal += b"\0\0\0\0" * (256 - len(palette))
        offset = 14 + 40 + len(pal)
        header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 8, 0, len(data), 2835, 2835, 256, 0)
        with open(path, "wb") as f:
            f.write(header + info + pal + data)


# ---- geometry helpers (all in pixel units of the canvas) ----

def seg_dist(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy or 1)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - (ax + t * vx), py - (ay + t * vy))


def line(c, ax, ay, bx, by, width, color):
    h = width / 2.0
    box = (min(ax, bx) - h, min(ay, by) - h, max(ax, bx) + h, max(ay, by) + h)
    c.shape(lambda x, y: seg_dist(x, y, ax, ay, bx, by) <= h, color, box)


def polyline(c, pts, width, color):
    h = width / 2.0
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    box = (min(xs) - h, min(ys) - h, max(xs) + h, max(ys) + h)
    segs = list(zip(pts, pts[1:]))
    c.shape(lambda x, y: any(seg_dist(x, y, a[0], a[1], b[0], b[1]) <= h for a, b in segs), color, box)


def rrect_inside(x, y, l, t, r, b, rad):
    if x < l or x > r or y < t or y > b:
        return False
    cx = min(max(x, l + rad), r - rad)
    cy = min(max(y, t + rad), b - rad)
    return (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad


def rrect(c, l, t, r, b, rad, color):
    c.shape(lambda x, y: rrect_inside(x, y, l, t, r, b, rad), color, (l, t, r, b))


def rrect_outline(c, l, t, r, b, rad, width, color):
    c.shape(lambda x, y: rrect_inside(x, y, l, t, r, b, rad)
            and not rrect_inside(x, y, l + width, t + width, r - width, b - width, max(0, rad - width)),
            color, (l, t, r, b))


def circle(c, cx, cy, rad, color):
    c.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad, color, (cx - rad, cy - rad, cx + rad, cy + rad))


def polygon(c, pts, color):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]

    def inside(x, y):
        hit = False
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit

    c.shape(inside, color, (min(xs), min(ys), max(xs), max(ys)))


def arc(c, cx, cy, rad, width, a0, a1, color):
    """Stroke of a circle between angles a0..a1 (degrees, clockwise from 3 o'clock, y down)."""
    h = width / 2.0

    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - rad) > h:
            return False
        ang = math.degrees(math.atan2(y - cy, x - cx)) % 360
        lo, hi = a0 % 360, a1 % 360
        return lo <= ang <= hi if lo <= hi else (ang >= lo or ang <= hi)

    c.shape(inside, color, (cx - rad - h, cy - rad - h, cx + rad + h, cy + rad + h))


# ---- palette ----
ICON = (236, 240, 245, 255)      # light glyphs on the slate frame
WHITE = (255, 255, 255, 255)
HOT = (255, 255, 255, 40)        # hover wash on the frame
PUSHED = (20, 26, 36, 70)        # pressed shade on the frame
CLOSE_HOT = (229, 72, 77, 255)
CLOSE_PUSHED = (197, 48, 53, 255)


def caption_button(path, draw_glyph, hot_bg=HOT, pushed_bg=PUSHED):
    c = Canvas(90, 30)
    for i, bg in enumerate((None, hot_bg, pushed_bg)):
        ox = i * 30
        if bg:
            c.shape(lambda x, y, ox=ox: ox <= x < ox + 30, bg, (ox, 0, ox + 30, 30))
        draw_glyph(c, ox, WHITE if i else ICON)
    c.save_png(path)


def glyph_min(c, ox, col):
    line(c, ox + 10, 15.5, ox + 20, 15.5, 1.4, col)


def glyph_max(c, ox, col):
    rrect_outline(c, ox + 10, 10, ox + 20, 20, 1.2, 1.3, col)


def glyph_restore(c, ox, col):
    rrect_outline(c, ox + 10, 12, ox + 18, 20, 1.0, 1.3, col)
    polyline(c, [(ox + 12.6, 12), (ox + 12.6, 9.9), (ox + 20.1, 9.9), (ox + 20.1, 17.4), (ox + 18, 17.4)], 1.3, col)


def glyph_close(c, ox, col):
    line(c, ox + 10.5, 10.5, ox + 19.5, 19.5, 1.4, col)
    line(c, ox + 19.5, 10.5, ox + 10.5, 19.5, 1.4, col)


def tab_new(path):
    c = Canvas(84, 18)
    for i, bg in enumerate((None, (255, 255, 255, 52), (20, 26, 36, 80))):
        ox = i * 28
        if bg:
            rrect(c, ox + 3, 1, ox + 25, 17, 4, bg)
        col = WHITE if i else ICON
        line(c, ox + 14, 4.5, ox + 14, 13.5, 1.8, col)
        line(c, ox + 9.5, 9, ox + 18.5, 9, 1.8, col)
    c.save_png(path)


def pushed(path):
    c = Canvas(30, 30)
    rrect(c, 0, 0, 24, 24, 3, (255, 255, 255, 46))
    rrect_outline(c, 0, 0, 24, 24, 3, 1, (255, 255, 255, 70))
    rrect(c, 24, 0, 30, 30, 0, (255, 255, 255, 46))
    rrect(c, 0, 24, 24, 30, 0, (255, 255, 255, 46))
    c.save_png(path)


def icon_back(path, mirror=False):
    c = Canvas(20, 20)
    f = (lambda x: 20 - x) if mirror else (lambda x: x)
    line(c, f(4.5), 10, f(15.5), 10, 2.0, ICON)
    polyline(c, [(f(9.5), 5), (f(4.5), 10), (f(9.5), 15)], 2.0, ICON)
    c.save_png(path)


def icon_refresh(path):
    c = Canvas(20, 20)
    arc(c, 10, 10.5, 5.6, 2.0, 20, 300, ICON)
    # arrow head at the arc's open end (angle 300 degrees, pointing clockwise)
    a = math.radians(300)
    ex, ey = 10 + 5.6 * math.cos(a), 10.5 + 5.6 * math.sin(a)
    polygon(c, [(ex + 4.2, ey - 0.6), (ex - 1.2, ey - 3.6), (ex - 0.4, ey + 2.8)], ICON)
    c.save_png(path)


def icon_home(path):
    c = Canvas(20, 20)
    polyline(c, [(2.8, 10.2), (10, 3.6), (17.2, 10.2)], 2.0, ICON)
    polyline(c, [(5, 9), (5, 16.5), (15, 16.5), (15, 9)], 1.9, ICON)
    rrect(c, 8.4, 11.2, 11.6, 16.5, 0.6, ICON)
    c.save_png(path)


def combo(path, border, chevron, fill):
    c = Canvas(142, 19, (255, 255, 255, 255))
    rrect(c, 0, 0, 142, 19, 2, border)
    rrect(c, 1, 1, 141, 18, 1.5, fill)
    polyline(c, [(128.5, 7.5), (131.5, 10.5), (134.5, 7.5)], 1.3, chevron)
    c.save_bmp8(path)


def tab_close(path):
    c = Canvas(33, 11)
    for i, bg in enumerate((None, (20, 26, 36, 60), (20, 26, 36, 110))):
        ox = i * 11
        if bg:
            circle(c, ox + 5.5, 5.5, 5.5, bg)
        col = (255, 255, 255, 215) if i == 0 else WHITE
        line(c, ox + 3.4, 3.4, ox + 7.6, 7.6, 1.3, col)
        line(c, ox + 7.6, 3.4, ox + 3.4, 7.6, 1.3, col)
    c.save_png(path)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "skin")
    os.makedirs(out, exist_ok=True)
    p = lambda name: os.path.join(out, name)
    tab_new(p("btnTabNew.png"))
    caption_button(p("btnMin.png"), glyph_min)
    caption_button(p("btnMax.png"), glyph_max)
    caption_button(p("btnRestore.png"), glyph_restore)
    caption_button(p("btnClose.png"), glyph_close, CLOSE_HOT, CLOSE_PUSHED)
    pushed(p("btnPushed.png"))
    icon_back(p("btnBackward.png"))
    icon_back(p("btnForward.png"), mirror=True)
    icon_refresh(p("btnRefresh.png"))
    icon_home(p("btnHome.png"))
    combo(p("comboNor.bmp"), (201, 209, 218, 255), (122, 133, 148, 255), (255, 255, 255, 255))
    combo(p("comboOver.bmp"), (92, 172, 238, 255), (60, 140, 215, 255), (244, 249, 254, 255))
    tab_close(p("btnTabClose.png"))


if __name__ == "__main__":
    main()
