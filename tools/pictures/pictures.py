"""Drawing primitives shared by the programs' pictures scripts.

A script draws each picture from a few primitives on a light grey (0xC0C0C0) ground, the colour
the programs treat as transparent, and saves it as a 24-bit BMP file (or a monochrome cursor).
Coordinates are given on a 16-unit grid and scaled to the picture's size, so one drawing serves
a small and a large picture alike. A script finds this module with:

    sys.path.insert(0, os.path.join(os.path.dirname(__file__), "<up to the top>", "tools", "pictures"))
"""
import struct
import subprocess

GROUND = (0xC0, 0xC0, 0xC0)
BLACK, WHITE = (0, 0, 0), (255, 255, 255)
GREY, DARK = (128, 128, 128), (64, 64, 64)
RED, GREEN, BLUE = (200, 0, 0), (0, 140, 0), (0, 0, 200)
YELLOW, NAVY, TEAL = (240, 210, 0), (0, 0, 128), (0, 128, 128)
ORANGE, PURPLE, SKY = (240, 140, 0), (128, 0, 128), (90, 160, 240)
GOTHIC = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"


class Picture:
    def __init__(self, w, h, ground=GROUND, unit=None):
        self.w, self.h = w, h
        self.px = [[ground] * w for _ in range(h)]
        self.s = unit if unit else min(w, h) / 16.0
        self.ox = (w - 16 * self.s) / 2
        self.oy = (h - 16 * self.s) / 2

    def _x(self, u):
        return int(round(self.ox + u * self.s))

    def _y(self, u):
        return int(round(self.oy + u * self.s))

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        """Fills the unit rectangle [x0, x1) x [y0, y1)."""
        for y in range(self._y(y0), max(self._y(y1), self._y(y0) + 1)):
            for x in range(self._x(x0), max(self._x(x1), self._x(x0) + 1)):
                self.dot(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        X0, Y0 = self._x(x0), self._y(y0)
        X1, Y1 = max(self._x(x1) - 1, X0), max(self._y(y1) - 1, Y0)
        for x in range(X0, X1 + 1):
            self.dot(x, Y0, c)
            self.dot(x, Y1, c)
        for y in range(Y0, Y1 + 1):
            self.dot(X0, y, c)
            self.dot(X1, y, c)

    def box(self, x0, y0, x1, y1, inside, edge=BLACK):
        self.fill(x0, y0, x1, y1, inside)
        self.frame(x0, y0, x1, y1, edge)

    def line(self, x0, y0, x1, y1, c, dashed=False):
        X0, Y0, X1, Y1 = self._x(x0), self._y(y0), self._x(x1), self._y(y1)
        dx, dy = abs(X1 - X0), -abs(Y1 - Y0)
        sx, sy = (1 if X0 < X1 else -1), (1 if Y0 < Y1 else -1)
        err, n = dx + dy, 0
        while True:
            if not dashed or (n // 2) % 2 == 0:
                self.dot(X0, Y0, c)
            n += 1
            if X0 == X1 and Y0 == Y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                X0 += sx
            if e2 <= dx:
                err += dx
                Y0 += sy

    def dashed(self, x0, y0, x1, y1, c=BLACK):
        for a, b, c2, d in ((x0, y0, x1, y0), (x1, y0, x1, y1), (x1, y1, x0, y1), (x0, y1, x0, y0)):
            self.line(a, b, c2, d, c, dashed=True)

    def disc(self, cx, cy, r, c, ring=None):
        CX, CY, R = self.ox + cx * self.s, self.oy + cy * self.s, r * self.s
        for y in range(self.h):
            for x in range(self.w):
                d = ((x + 0.5 - CX) ** 2 + (y + 0.5 - CY) ** 2) ** 0.5
                if d <= R:
                    self.dot(x, y, c if not ring or d < R - 1.0 else ring)

    def arc(self, cx, cy, r, c, start, end):
        import math
        steps = 64
        for i in range(steps + 1):
            a = math.radians(start + (end - start) * i / steps)
            self.dot(self._x(cx + r * math.cos(a)), self._y(cy - r * math.sin(a)), c)

    def save_indexed(self, path, bits):
        """Saves the picture with a colour table (1, 4 or 8 bits a pixel), for loaders that map
        the table's entries to the user's colours; fails when it has too many colours."""
        table = []
        for row in self.px:
            for c in row:
                if c not in table:
                    table.append(c)
        if len(table) > (1 << bits):
            raise ValueError("%s: %d colours do not fit %d bits" % (path, len(table), bits))
        index = {c: i for i, c in enumerate(table)}
        row_bytes = ((self.w * bits + 31) // 32) * 4
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            line = bytearray(row_bytes)
            for x, c in enumerate(self.px[y]):
                bit = x * bits
                line[bit // 8] |= index[c] << (8 - bits - bit % 8)
            data += line
        palette = b"".join(bytes((b, g, r, 0)) for (r, g, b) in table) + b"\0" * 4 * ((1 << bits) - len(table))
        offset = 54 + len(palette)
        header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, bits, 0, len(data), 2835, 2835, 1 << bits, 0)
        with open(path, "wb") as f:
            f.write(header + info + palette + data)

    def polygon(self, points, c, edge=None):
        """Fills the polygon of unit points (pixel centres inside it), then outlines it in edge."""
        P = [(self.ox + x * self.s, self.oy + y * self.s) for (x, y) in points]
        for y in range(self.h):
            cy = y + 0.5
            xs = []
            for (ax, ay), (bx, by) in zip(P, P[1:] + P[:1]):
                if (ay <= cy < by) or (by <= cy < ay):
                    xs.append(ax + (cy - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(self.w):
                    if a <= x + 0.5 < b:
                        self.dot(x, y, c)
        if edge:
            for (a, b), (c2, d) in zip(points, points[1:] + points[:1]):
                self.line(a, b, c2, d, edge)

    def stroke(self, x0, y0, x1, y1, c, width=1.0):
        """A line of the given width in units, with round ends."""
        X0, Y0 = self.ox + x0 * self.s, self.oy + y0 * self.s
        X1, Y1 = self.ox + x1 * self.s, self.oy + y1 * self.s
        r = max(width * self.s / 2, 0.5)
        dx, dy = X1 - X0, Y1 - Y0
        ll = dx * dx + dy * dy
        for y in range(max(0, int(min(Y0, Y1) - r - 1)), min(self.h, int(max(Y0, Y1) + r + 2))):
            for x in range(max(0, int(min(X0, X1) - r - 1)), min(self.w, int(max(X0, X1) + r + 2))):
                px, py = x + 0.5, y + 0.5
                t = 0 if ll == 0 else max(0, min(1, ((px - X0) * dx + (py - Y0) * dy) / ll))
                if ((px - X0 - t * dx) ** 2 + (py - Y0 - t * dy) ** 2) ** 0.5 <= r:
                    self.dot(x, y, c)

    def text(self, x, y, s, c, size, font=None):
        """Writes s with its top-left corner at pixel (x, y), size in points, without smoothing
        (so that no pixel turns into a blend with the transparent ground). Rasterised by
        ImageMagick with the IPA Gothic font, which the build machines carry."""
        font = font or GOTHIC
        raw = subprocess.run(["convert", "-size", "%dx%d" % (self.w, self.h), "xc:black", "+antialias",
                              "-font", font, "-pointsize", str(size), "-fill", "white",
                              "-gravity", "NorthWest", "-annotate", "+%d+%d" % (x, y), s, "-depth", "8", "gray:-"],
                             check=True, stdout=subprocess.PIPE).stdout
        for j in range(self.h):
            for i in range(self.w):
                if raw[j * self.w + i] > 127:
                    self.dot(i, j, c)

    def text_width(self, s, size, font=None):
        """The pixel width of s as text() writes it."""
        font = font or GOTHIC
        out = subprocess.run(["convert", "-debug", "annotate", "xc:", "+antialias", "-font", font,
                              "-pointsize", str(size), "-annotate", "+0+0", s, "null:"],
                             check=True, stderr=subprocess.PIPE).stderr.decode("utf-8", "replace")
        for line in out.splitlines():
            if "Metrics:" in line and "width:" in line:
                return int(float(line.split("width:")[1].split(";")[0]))
        return len(s) * size

    def greyed(self, ground=GROUND):
        """A copy drawn in light greys, for a button's disabled picture: every pixel that is not
        the ground keeps only its lightness, lifted towards white."""
        q = Picture(self.w, self.h, ground, self.s)
        for y in range(self.h):
            for x in range(self.w):
                r, g, b = self.px[y][x]
                if (r, g, b) != ground:
                    v = 150 + (r * 30 + g * 59 + b * 11) * 90 // 25500
                    q.px[y][x] = (v, v, v) if (v, v, v) != ground else (v + 1, v + 1, v + 1)
        return q

    def save(self, path):
        row = (self.w * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            line = bytearray()
            for (r, g, b) in self.px[y]:
                line += bytes((b, g, r))
            line += b"\0" * (row - len(line))
            data += line
        header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(path, "wb") as f:
            f.write(header + info + data)


def save_cursor(path, art, hot):
    w = h = 32
    art = art + [""] * (h - len(art))

    def rows(bit):
        out = b""
        for line in reversed(art):  # bottom-up
            v = 0
            for x in range(w):
                c = line[x] if x < len(line) else " "
                v = (v << 1) | bit(c)
            out += struct.pack(">I", v)
        return out

    image = (struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 1, 0, 0, 0, 0, 2, 0) +
             bytes([0, 0, 0, 0, 255, 255, 255, 0]) +
             rows(lambda c: 1 if c == "." else 0) +           # colour: white fill
             rows(lambda c: 0 if c in "#." else 1))           # mask: transparent elsewhere
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 2, 1) +
                struct.pack("<BBBBHHII", w, h, 0, 0, hot[0], hot[1], len(image), 22) + image)




def save_icon(path, pictures, ground=GROUND):
    """Writes an icon file with one 24-bit image for each picture (square, up to 255 pixels);
    pixels of the ground colour are transparent."""
    images = []
    for p in pictures:
        xor = bytearray()
        for y in range(p.h - 1, -1, -1):
            line = bytearray()
            for (r, g, b) in p.px[y]:
                line += bytes((b, g, r)) if (r, g, b) != ground else b"\0\0\0"
            xor += line + b"\0" * (((p.w * 3 + 3) & ~3) - len(line))
        mask_row = ((p.w + 31) // 32) * 4
        mask = bytearray()
        for y in range(p.h - 1, -1, -1):
            line = bytearray(mask_row)
            for x, c in enumerate(p.px[y]):
                if c == ground:
                    line[x // 8] |= 0x80 >> (x % 8)
            mask += line
        header = struct.pack("<IiiHHIIiiII", 40, p.w, p.h * 2, 1, 24, 0, len(xor) + len(mask), 0, 0, 0, 0)
        images.append((p, header + xor + mask))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for p, data in images:
        out += struct.pack("<BBBBHHII", p.w, p.h, 0, 0, 1, 24, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(data for _, data in images))
