#!/usr/bin/python3
"""Draws the editor's artwork: every picture at its normal size and, where the editor loads a
double-resolution variant, exactly twice as large as "<name>2x.png".

Run from anywhere: /usr/bin/python3 resources/images/generate.py
Needs Debian's python3-cairo and fonts-roboto-unhinted. The output is deterministic (the
texture noise is seeded), so regenerating only changes files whose drawing changed.
"""

import math
import os
import random

# The preset manager's pictures live in their own module; importing it first also lets cairo find
# the embedded Overpass typefaces.
import presetui_artwork

import cairo

from artwork_shapes import rgb, rounded_rect, use_text_options  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = "Roboto"

PAGE_COLOURS = {
    "haas": 0xDA5B5B,
    "pan": 0x8CB95B,
    "ms": 0xF5A623,
    "gain": 0x4A90E2,
}
TAB_WIDTHS = {"haas": 51, "pan": 45, "ms": 45, "gain": 50}
TAB_TITLES = {"haas": "HAAS", "pan": "PAN", "ms": "MS", "gain": "GAIN"}

# Where the editor shows its pictures (editor units, a 700 x 280 window): the background is
# drawn into (0, 37, 700, 243) and the band pages fill (41, 58, 643, 202). The background is
# drawn at that size so its panel and guide lines fall on the pages' real quarter and centre lines.
WINDOW_W, WINDOW_H = 700, 280
BG_TOP = 37
PRESET_BAR_W = 198   # the preset bar, after the undo and redo controls (the editor's layout)
BAND_AREA = (41, 58, 643, 202)

BAR_DARK = (0x24 / 255, 0x24 / 255, 0x29 / 255)
BAR_DARKER = (0x1B / 255, 0x1B / 255, 0x1F / 255)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def save(name, width, height, draw, scales=(1, 2), folder=HERE):
    for scale in scales:
        surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width * scale, height * scale)
        ctx = cairo.Context(surface)
        use_text_options(ctx)
        ctx.scale(scale, scale)
        draw(ctx, width, height, scale, surface)
        surface.flush()
        suffix = "2x" if scale == 2 else ""
        surface.write_to_png(os.path.join(folder, f"{name}{suffix}.png"))


def set_font(ctx, size, bold=False):
    ctx.select_font_face(FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)


def text_centred(ctx, text, cx, baseline, spacing=0.0):
    """Draws text centred on cx, with extra letter spacing."""
    if spacing == 0.0:
        ext = ctx.text_extents(text)
        ctx.move_to(cx - ext.x_advance / 2, baseline)
        ctx.show_text(text)
        return
    widths = [ctx.text_extents(ch).x_advance for ch in text]
    total = sum(widths) + spacing * (len(text) - 1)
    x = cx - total / 2
    for ch, w in zip(text, widths):
        ctx.move_to(x, baseline)
        ctx.show_text(ch)
        x += w + spacing


def add_noise(surface, amount, seed):
    """Adds fine, seeded monochrome grain to an opaque surface."""
    rng = random.Random(seed)
    data = surface.get_data()
    stride = surface.get_stride()
    w, h = surface.get_width(), surface.get_height()
    buf = bytearray(data)
    for y in range(h):
        row = y * stride
        for x in range(w):
            i = row + x * 4
            n = int(rng.gauss(0.0, amount))
            for c in range(3):
                v = buf[i + c] + n
                buf[i + c] = 0 if v < 0 else 255 if v > 255 else v
    data[:] = bytes(buf)
    surface.mark_dirty()


# ---- window backgrounds -------------------------------------------------------------------

def draw_bg(ctx, w, h, scale, surface):
    # Light, slightly warm paper under the band pages; a soft vertical falloff and vignette.
    grad = cairo.LinearGradient(0, 0, 0, h)
    grad.add_color_stop_rgb(0.0, 0.905, 0.902, 0.890)
    grad.add_color_stop_rgb(0.55, 0.878, 0.875, 0.862)
    grad.add_color_stop_rgb(1.0, 0.835, 0.831, 0.816)
    ctx.set_source(grad)
    ctx.paint()
    vignette = cairo.RadialGradient(w / 2, h * 0.45, h * 0.3, w / 2, h * 0.45, w * 0.62)
    vignette.add_color_stop_rgba(0.0, 0, 0, 0, 0.0)
    vignette.add_color_stop_rgba(1.0, 0, 0, 0, 0.10)
    ctx.set_source(vignette)
    ctx.paint()
    # The band area as a slightly lighter, recessed panel, in picture coordinates.
    px, py, pw, ph = BAND_AREA[0], BAND_AREA[1] - BG_TOP, BAND_AREA[2], BAND_AREA[3]
    panel = cairo.LinearGradient(0, py, 0, py + ph)
    panel.add_color_stop_rgba(0.0, 1, 1, 1, 0.30)
    panel.add_color_stop_rgba(0.5, 1, 1, 1, 0.22)
    panel.add_color_stop_rgba(1.0, 1, 1, 1, 0.12)
    ctx.set_source(panel)
    ctx.rectangle(px, py, pw, ph)
    ctx.fill()
    inner = cairo.LinearGradient(0, py, 0, py + 6)
    inner.add_color_stop_rgba(0.0, 0, 0, 0, 0.07)
    inner.add_color_stop_rgba(1.0, 0, 0, 0, 0.0)
    ctx.set_source(inner)
    ctx.rectangle(px, py, pw, 6)
    ctx.fill()
    ctx.set_source_rgba(0, 0, 0, 0.06)
    ctx.rectangle(px, py, 1, ph)
    ctx.rectangle(px + pw - 1, py, 1, ph)
    ctx.fill()
    # Faint quarter lines: where "L" and "R" point, and the centre. The pages' centre line lies
    # at half their height (101 of 202), the quarters at 50.5 and 151.5: one pixel row each,
    # covering the row the bars start from.
    for fraction, alpha in ((0.25, 0.035), (0.5, 0.06), (0.75, 0.035)):
        ctx.set_source_rgba(0, 0, 0, alpha)
        y = math.floor(py + ph * fraction)
        ctx.rectangle(px, y, pw, 1)
        ctx.fill()
    # Caption strip along the bottom edge.
    ctx.set_source_rgba(0, 0, 0, 0.035)
    ctx.rectangle(0, h - 20, w, 20)
    ctx.fill()
    surface.flush()
    add_noise(surface, 3.2, 7 * scale)


def draw_topbar(ctx, w, h, scale, surface):
    bar = 37
    grad = cairo.LinearGradient(0, 0, 0, bar)
    grad.add_color_stop_rgb(0.0, 0.180, 0.180, 0.200)
    grad.add_color_stop_rgb(1.0, 0.118, 0.118, 0.133)
    ctx.set_source(grad)
    ctx.rectangle(0, 0, w, bar)
    ctx.fill()
    # Hairline highlight along the top and a darker edge at the bottom of the bar.
    ctx.set_source_rgba(1, 1, 1, 0.07)
    ctx.rectangle(0, 0, w, 1)
    ctx.fill()
    ctx.set_source_rgba(0, 0, 0, 0.55)
    ctx.rectangle(0, bar - 1, w, 1)
    ctx.fill()
    # Soft shadow cast onto the band area below.
    shadow = cairo.LinearGradient(0, bar, 0, h)
    shadow.add_color_stop_rgba(0.0, 0, 0, 0, 0.22)
    shadow.add_color_stop_rgba(1.0, 0, 0, 0, 0.0)
    ctx.set_source(shadow)
    ctx.rectangle(0, bar, w, h - bar)
    ctx.fill()
    surface.flush()
    # Grain on the bar only.
    rng = random.Random(11 * scale)
    data = surface.get_data()
    stride = surface.get_stride()
    buf = bytearray(data)
    for y in range(bar * scale):
        for x in range(w * scale):
            i = y * stride + x * 4
            n = int(rng.gauss(0.0, 1.6))
            for c in range(3):
                v = buf[i + c] + n
                buf[i + c] = 0 if v < 0 else 255 if v > 255 else v
    data[:] = bytes(buf)
    surface.mark_dirty()


def draw_preset_bg(ctx, w, h, scale, surface):
    rounded_rect(ctx, 0.5, 0.5, w - 1, h - 1, 4)
    grad = cairo.LinearGradient(0, 0, 0, h)
    grad.add_color_stop_rgb(0.0, 0.075, 0.075, 0.086)
    grad.add_color_stop_rgb(1.0, 0.105, 0.105, 0.118)
    ctx.set_source(grad)
    ctx.fill_preserve()
    ctx.set_line_width(1)
    ctx.set_source_rgba(1, 1, 1, 0.10)
    ctx.stroke()
    # Inner top shadow: the field looks recessed into the bar.
    rounded_rect(ctx, 1.5, 1.5, w - 3, h - 3, 3)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.set_line_width(1)
    ctx.stroke()


# ---- logos and captions --------------------------------------------------------------------

def draw_app_icon(ctx, w, h, scale, surface):
    """The Standalone's desktop icon: the dark panel with sixteen band bars, the stereo image
    spreading from the low bands (narrow, warm) to the high ones (wide, red), and the "2"."""
    rounded_rect(ctx, 2, 2, w - 4, h - 4, 11)
    grad = cairo.LinearGradient(0, 0, 0, h)
    grad.add_color_stop_rgb(0.0, *BAR_DARK)
    grad.add_color_stop_rgb(1.0, *BAR_DARKER)
    ctx.set_source(grad)
    ctx.fill_preserve()
    ctx.set_source_rgba(1, 1, 1, 0.12)
    ctx.set_line_width(1)
    ctx.stroke()
    left, right, bottom = 9.0, w - 9.0, h - 16.0
    step = (right - left) / 16
    for band in range(16):
        t = band / 15
        height = 8 + 28 * math.sin(math.pi * (0.15 + 0.7 * t)) * (0.55 + 0.45 * t)
        x = left + band * step + 0.6
        colour = mix(rgb(PAGE_COLOURS["ms"])[:3], rgb(PAGE_COLOURS["haas"])[:3], t)
        ctx.set_source_rgb(*colour)
        rounded_rect(ctx, x, bottom - height, step - 1.2, height, 1)
        ctx.fill()
    set_font(ctx, 9.5, bold=True)
    ctx.set_source_rgb(0.93, 0.93, 0.94)
    text_centred(ctx, "BRUME 2", w / 2, h - 4.5, spacing=0.6)


def draw_brume_logo(ctx, w, h, scale, surface):
    set_font(ctx, 15, bold=True)
    word = "BRUME"
    spacing = 2.2
    widths = [ctx.text_extents(ch).x_advance for ch in word]
    total = sum(widths) + spacing * (len(word) - 1)
    set_font(ctx, 15)
    two = ctx.text_extents("2").x_advance
    x = (w - (total + 6 + two)) / 2
    baseline = 14.5
    set_font(ctx, 15, bold=True)
    ctx.set_source_rgb(0.93, 0.93, 0.94)
    for ch, cw in zip(word, widths):
        ctx.move_to(x, baseline)
        ctx.show_text(ch)
        x += cw + spacing
    x += 6 - spacing
    set_font(ctx, 15)
    grad = cairo.LinearGradient(x, 0, x + two, 0)
    grad.add_color_stop_rgba(0.0, *rgb(PAGE_COLOURS["ms"]))
    grad.add_color_stop_rgba(1.0, *rgb(PAGE_COLOURS["haas"]))
    ctx.set_source(grad)
    ctx.move_to(x, baseline)
    ctx.show_text("2")


def draw_maker_logo(ctx, w, h, scale, surface):
    set_font(ctx, 7.4, bold=True)
    ctx.set_source_rgba(0.29, 0.29, 0.29, 0.85)
    text_centred(ctx, "ZUVOTONE", w / 2, 7.2)


def caption(text):
    def draw(ctx, w, h, scale, surface):
        set_font(ctx, 8.6)
        ctx.set_source_rgb(0.33, 0.33, 0.34)
        text_centred(ctx, text, w / 2, 8.4)
    return draw


def letter(text):
    def draw(ctx, w, h, scale, surface):
        set_font(ctx, 10.5, bold=True)
        ctx.set_source_rgb(0.36, 0.36, 0.37)
        ext = ctx.text_extents(text)
        ctx.move_to((w - ext.x_advance) / 2, 8.6)
        ctx.show_text(text)
    return draw


# The value scale at the left of the band area: one small label per tick, its text ending at the
# label's right edge, which the editor puts just left of the bands.
SCALE_LABEL_W, SCALE_LABEL_H = 30, 9
SCALE_LABELS = {
    "scale_40ms": "40 ms", "scale_2_5": "2.5", "scale_0": "0", "scale_100pct": "100%", "scale_50": "50",
    "scale_p10db": "+10 dB", "scale_p6_4": "+6.4", "scale_m12": "-12", "scale_minf": "-inf",
}


def scale_label(text):
    def draw(ctx, w, h, scale, surface):
        set_font(ctx, 8.0)
        ctx.set_source_rgb(0.36, 0.36, 0.37)
        ext = ctx.text_extents(text)
        ctx.move_to(w - ext.x_advance, 7.0)
        ctx.show_text(text)
    return draw


# ---- tabs, pencil, bypass ------------------------------------------------------------------

def tab(page, state):
    colour = PAGE_COLOURS[page]
    title = TAB_TITLES[page]

    def draw(ctx, w, h, scale, surface):
        if state == "active":
            grad = cairo.LinearGradient(0, 0, 0, h)
            grad.add_color_stop_rgba(0.0, *mix(BAR_DARK + (1.0,), rgb(colour), 0.10))
            grad.add_color_stop_rgba(1.0, *mix(BAR_DARK + (1.0,), rgb(colour), 0.30))
            ctx.set_source(grad)
            ctx.rectangle(0, 0, w, h)
            ctx.fill()
            glow = cairo.RadialGradient(w / 2, h, 1, w / 2, h, w * 0.7)
            glow.add_color_stop_rgba(0.0, *rgb(colour, 0.35))
            glow.add_color_stop_rgba(1.0, *rgb(colour, 0.0))
            ctx.set_source(glow)
            ctx.rectangle(0, 0, w, h)
            ctx.fill()
            ctx.set_source_rgba(*rgb(colour))
            ctx.rectangle(0, h - 3, w, 3)
            ctx.fill()
            text_colour = (1, 1, 1, 1)
        elif state == "hover":
            ctx.set_source_rgba(1, 1, 1, 0.06)
            ctx.rectangle(0, 0, w, h)
            ctx.fill()
            ctx.set_source_rgba(*rgb(colour, 0.75))
            ctx.rectangle(6, h - 2, w - 12, 2)
            ctx.fill()
            text_colour = (0.90, 0.90, 0.92, 1)
        else:
            ctx.set_source_rgba(*rgb(colour, 0.55))
            ctx.arc(w / 2, h - 7, 1.6, 0, 2 * math.pi)
            ctx.fill()
            text_colour = (0.56, 0.56, 0.60, 1)
        # Separators between the tabs.
        ctx.set_source_rgba(0, 0, 0, 0.45)
        ctx.rectangle(w - 1, 7, 1, h - 14)
        ctx.fill()
        ctx.set_source_rgba(1, 1, 1, 0.05)
        ctx.rectangle(w - 2, 7, 1, h - 14)
        ctx.fill()
        set_font(ctx, 10.5, bold=(state == "active"))
        ctx.set_source_rgba(*text_colour)
        text_centred(ctx, title, (w - 1) / 2, 22, spacing=0.9)
    return draw


def pencil_path(ctx, cx, cy, length, width):
    """A pencil lying at 45 degrees, tip towards the lower left."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(-math.pi / 4)
    half = width / 2
    body = length * 0.62
    tip = length * 0.24
    cap = length * 0.14
    x0 = -length / 2
    # tip
    ctx.move_to(x0, 0)
    ctx.line_to(x0 + tip, -half)
    ctx.line_to(x0 + tip, half)
    ctx.close_path()
    # body
    ctx.rectangle(x0 + tip + 0.8, -half, body - 0.8, width)
    # cap
    ctx.rectangle(x0 + tip + body + 0.9, -half, cap - 0.9, width)
    ctx.restore()


def pencil(colour):
    def draw(ctx, w, h, scale, surface):
        cx, cy = w / 2, h / 2 - 1
        if colour is None:
            ctx.set_source_rgba(0.55, 0.55, 0.59, 1)
        else:
            rounded_rect(ctx, cx - 13, cy - 12, 26, 24, 5)
            ctx.set_source_rgba(*rgb(colour, 0.22))
            ctx.fill_preserve()
            ctx.set_source_rgba(*rgb(colour, 0.85))
            ctx.set_line_width(1)
            ctx.stroke()
            ctx.set_source_rgba(*rgb(colour))
        pencil_path(ctx, cx, cy, 18, 5)
        ctx.fill()
        # separator on the right like the tabs
        ctx.set_source_rgba(0, 0, 0, 0.45)
        ctx.rectangle(w - 1, 7, 1, h - 14)
        ctx.fill()
    return draw


def bypass(lit):
    """The power switch: lit while the plug-in processes, dark while it is bypassed."""
    def draw(ctx, w, h, scale, surface):
        active = lit
        cx, cy = w / 2, h / 2
        ctx.arc(cx, cy, 10.5, 0, 2 * math.pi)
        if active:
            grad = cairo.RadialGradient(cx, cy - 3, 1, cx, cy, 11)
            grad.add_color_stop_rgba(0.0, *rgb(0xF0B14A))
            grad.add_color_stop_rgba(1.0, *rgb(0xC77A14))
            ctx.set_source(grad)
        else:
            ctx.set_source_rgba(0.10, 0.10, 0.115, 1)
        ctx.fill_preserve()
        ctx.set_line_width(1)
        ctx.set_source_rgba(1, 1, 1, 0.16 if not active else 0.35)
        ctx.stroke()
        glyph = (0.16, 0.10, 0.02, 1) if active else (0.62, 0.62, 0.66, 1)
        ctx.set_source_rgba(*glyph)
        ctx.set_line_width(1.8)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.arc(cx, cy + 0.5, 5.2, -math.pi / 2 + 0.75, 3 * math.pi / 2 - 0.75)
        ctx.stroke()
        ctx.move_to(cx, cy - 6.2)
        ctx.line_to(cx, cy - 0.5)
        ctx.stroke()
    return draw


def ab_switch(live):
    """The A/B compare control: two letters in a dark pill, the live one lit."""
    def draw(ctx, w, h, scale, surface):
        rounded_rect(ctx, 0.5, 0.5, w - 1, h - 1, 4)
        ctx.set_source_rgba(*BAR_DARKER, 1)
        ctx.fill_preserve()
        ctx.set_source_rgba(1, 1, 1, 0.14)
        ctx.set_line_width(1)
        ctx.stroke()
        half = (w - 2) / 2
        for i, text in enumerate(("A", "B")):
            x = 1 + i * half
            lit = text.lower() == live
            if lit:
                rounded_rect(ctx, x + 1, 2, half - 2, h - 4, 3)
                ctx.set_source_rgba(0.86, 0.86, 0.88, 1)
                ctx.fill()
            set_font(ctx, 11, bold=True)
            ctx.set_source_rgba(*((0.11, 0.11, 0.13, 1) if lit else (0.56, 0.56, 0.60, 1)))
            text_centred(ctx, text, x + half / 2, h / 2 + 4)
    return draw


def history_button(redo, available):
    """Undo or redo: a curved arrow in a dark square like the A/B control's; dimmed when there is
    nothing to take back or repeat."""
    def draw(ctx, w, h, scale, surface):
        rounded_rect(ctx, 0.5, 0.5, w - 1, h - 1, 4)
        ctx.set_source_rgba(*BAR_DARKER, 1)
        ctx.fill_preserve()
        ctx.set_source_rgba(1, 1, 1, 0.14 if available else 0.07)
        ctx.set_line_width(1)
        ctx.stroke()
        if redo:   # the same arrow, mirrored
            ctx.translate(w, 0)
            ctx.scale(-1, 1)
        glyph = (0.86, 0.86, 0.88, 1) if available else (0.40, 0.40, 0.44, 1)
        ctx.set_source_rgba(*glyph)
        ctx.set_line_width(1.7)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        cx, cy, r = w / 2 + 1.0, h / 2 + 1.5, 5.0
        # An arc over the top, from the right side round to the left, ending in the arrow head.
        ctx.arc_negative(cx, cy, r, math.pi * 0.35, math.pi * 1.0)
        ctx.stroke()
        tip_x, tip_y = cx - r, cy
        ctx.move_to(tip_x - 3.2, tip_y - 2.6)
        ctx.line_to(tip_x, tip_y + 1.2)
        ctx.line_to(tip_x + 3.4, tip_y - 2.2)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.stroke()
    return draw


# ---- monitoring: mono switch, solo/mute banner and marks, correlation scale -------------------

# Shared with the editor's drawing of the live parts (MonitorColours in source/editor).
MONITOR_ALERT = 0xE0662B      # the banner and the solo mark: something is not heard
CORR_WARNING = 0xE39A1E       # correlation below 0
CORR_ALARM = 0xD63A3A         # correlation below -0.5
INK = 0x4A4A4A


def pill_switch(text, on, fill):
    """A switch of the monitoring row: a pill reading `text`, filled with `fill` while on (the mono
    check in the alert colour, for it changes what is heard; the scope in ink)."""
    def draw(ctx, w, h, scale, surface):
        rounded_rect(ctx, 0.5, 1.5, w - 1, h - 3, (h - 3) / 2)
        if on:
            ctx.set_source_rgba(*rgb(fill))
            ctx.fill_preserve()
            ctx.set_source_rgba(0, 0, 0, 0.35)
        else:
            ctx.set_source_rgba(*rgb(INK, 0.75))
        ctx.set_line_width(1)
        ctx.stroke()
        set_font(ctx, 8.0, bold=True)
        ctx.set_source_rgba(*(rgb(0xFFFFFF) if on else rgb(INK)))
        text_centred(ctx, text, w / 2, h / 2 + 3.0, spacing=0.6)
    return draw


def monitor_banner(ctx, w, h, scale, surface):
    """The band behind "SOLO 3 · MUTE 5": alert-coloured, with the clearing cross at its end."""
    rounded_rect(ctx, 0.5, 1.5, w - 1, h - 3, (h - 3) / 2)
    ctx.set_source_rgba(*rgb(MONITOR_ALERT))
    ctx.fill()
    cx, cy, r = w - 9.5, h / 2, 3.0
    ctx.set_source_rgba(1, 1, 1, 0.95)
    ctx.set_line_width(1.4)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.move_to(cx - r, cy - r)
    ctx.line_to(cx + r, cy + r)
    ctx.move_to(cx + r, cy - r)
    ctx.line_to(cx - r, cy + r)
    ctx.stroke()


def band_mark(text, fill, ink):
    """A band's solo or mute mark, shown at the top of its column."""
    def draw(ctx, w, h, scale, surface):
        rounded_rect(ctx, 0.5, 0.5, w - 1, h - 1, 2.5)
        ctx.set_source_rgba(*rgb(fill))
        ctx.fill()
        set_font(ctx, 8.2, bold=True)
        ctx.set_source_rgba(*rgb(ink))
        text_centred(ctx, text, w / 2, h / 2 + 3.0)
    return draw


# The correlation scale's geometry (editor units), shared with CorrelationMeter in the editor.
CORR_TRACK_X, CORR_TRACK_W = 31, 92


def correlation_scale(ctx, w, h, scale, surface):
    """The output correlation meter's scale: -1 to +1, its negative half in warning and alarm
    colours; the needle and the figure are drawn live over it."""
    set_font(ctx, 7.6, bold=True)
    ctx.set_source_rgba(*rgb(INK))
    ctx.move_to(0, h / 2 + 2.8)
    ctx.show_text("CORR")
    x0, tw = CORR_TRACK_X, CORR_TRACK_W
    top, th = h / 2 - 2.5, 5

    def at(v):
        return x0 + (v + 1) / 2 * tw

    for lo, hi, colour, alpha in ((-1.0, -0.5, CORR_ALARM, 0.55), (-0.5, 0.0, CORR_WARNING, 0.55),
                                  (0.0, 1.0, INK, 0.22)):
        ctx.rectangle(at(lo), top, at(hi) - at(lo), th)
        ctx.set_source_rgba(*rgb(colour, alpha))
        ctx.fill()
    ctx.set_source_rgba(*rgb(INK, 0.8))
    for v, tall in ((-1, 2), (-0.5, 0), (0, 2), (0.5, 0), (1, 2)):
        ctx.rectangle(round(at(v)) - 0.5, top - 1 - tall, 1, th + 2 + 2 * tall)
        ctx.fill()


# ---- small icons ---------------------------------------------------------------------------

def arrow(direction, white):
    def draw(ctx, w, h, scale, surface):
        ctx.set_source_rgba(1, 1, 1, 1) if white else ctx.set_source_rgba(0.5, 0.5, 0.52, 1)
        ctx.set_line_width(2.4)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        if direction == "left":
            ctx.move_to(10.5, 3)
            ctx.line_to(5, 8)
            ctx.line_to(10.5, 13)
        else:
            ctx.move_to(5.5, 3)
            ctx.line_to(11, 8)
            ctx.line_to(5.5, 13)
        ctx.stroke()
    return draw


def zoom_icon(with_disc):
    """A magnifying glass with a plus: reads as zoom at the 18 px the editor shows it."""
    def draw(ctx, w, h, scale, surface):
        c = w / 2
        if with_disc:
            ctx.arc(c, c, 15.5, 0, 2 * math.pi)
            disc = cairo.LinearGradient(0, 0, 0, h)
            disc.add_color_stop_rgb(0.0, 0.90, 0.90, 0.91)
            disc.add_color_stop_rgb(1.0, 0.74, 0.74, 0.76)
            ctx.set_source(disc)
            ctx.fill()
            ink = (0.14, 0.14, 0.16)
        else:
            ink = (0.80, 0.80, 0.82)
        lx, ly, r = c - 2.5, c - 2.5, 7.0
        ctx.set_source_rgb(*ink)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_width(3.0)
        ctx.arc(lx, ly, r, 0, 2 * math.pi)
        ctx.stroke()
        ctx.set_line_width(4.2)
        ctx.move_to(lx + r * 0.72, ly + r * 0.72)
        ctx.line_to(c + 9.5, c + 9.5)
        ctx.stroke()
        ctx.set_line_width(2.4)
        ctx.move_to(lx - 3.6, ly)
        ctx.line_to(lx + 3.6, ly)
        ctx.move_to(lx, ly - 3.6)
        ctx.line_to(lx, ly + 3.6)
        ctx.stroke()
    return draw


def main():
    save("bg", WINDOW_W, WINDOW_H - BG_TOP, draw_bg)
    save("topbar_bg", 700, 45, draw_topbar)
    save("preset_bg", PRESET_BAR_W, 22, draw_preset_bg)
    save("brume_logo", 90, 18, draw_brume_logo)
    save("zuvotone_logo", 40, 8, draw_maker_logo)
    save("lbl_l", 6, 9, letter("L"))
    save("lbl_r", 6, 9, letter("R"))   # shown 6 x 9 like "L"
    for name, text in SCALE_LABELS.items():
        save(name, SCALE_LABEL_W, SCALE_LABEL_H, scale_label(text))
    for name, text in (("lbl_80hz", "80 Hz"), ("lbl_600hz", "600 Hz"), ("lbl_2_8khz", "2.8 kHz"),
                       ("lbl_6_4khz", "6.4 kHz"), ("lbl_11khz", "11 kHz")):
        save(name, 41, 10, caption(text))
    for page in PAGE_COLOURS:
        for state in ("default", "hover", "active"):
            save(f"btn_{page}_{state}", TAB_WIDTHS[page], 37, tab(page, state))
        save(f"btn_drawmode_active_{page}", 45, 37, pencil(PAGE_COLOURS[page]))
    save("btn_drawmode_default", 45, 37, pencil(None))
    # State 0 ("default") is processing, state 1 ("active") bypassed.
    save("btn_bypass_default", 24, 24, bypass(True))
    save("btn_bypass_active", 24, 24, bypass(False))
    save("btn_ab_a", 30, 22, ab_switch("a"))
    save("btn_ab_b", 30, 22, ab_switch("b"))
    for kind in ("undo", "redo"):
        save(f"btn_{kind}", 22, 22, history_button(kind == "redo", True))
        save(f"btn_{kind}_none", 22, 22, history_button(kind == "redo", False))
    # Monitoring: the mono check, the solo/mute banner and marks, the correlation scale.
    save("btn_mono_default", 44, 16, pill_switch("MONO", False, MONITOR_ALERT))
    save("btn_mono_active", 44, 16, pill_switch("MONO", True, MONITOR_ALERT))
    save("btn_scope_default", 44, 16, pill_switch("SCOPE", False, INK))
    save("btn_scope_active", 44, 16, pill_switch("SCOPE", True, INK))
    save("monitor_banner", 200, 16, monitor_banner)
    save("mark_solo", 13, 11, band_mark("S", MONITOR_ALERT, 0xFFFFFF))
    save("mark_mute", 13, 11, band_mark("M", 0x3A3A3F, 0xFFFFFF))
    save("corr_scale", 126, 16, correlation_scale)
    # Loaded at their own size only.
    for direction in ("left", "right"):
        save(f"arrow_{direction}_white", 16, 16, arrow(direction, True), scales=(1,))
        save(f"arrow_{direction}_grey", 16, 16, arrow(direction, False), scales=(1,))
    save("zoom_normal", 32, 32, zoom_icon(True), scales=(1,))
    save("zoom_pressed", 32, 32, zoom_icon(False), scales=(1,))
    # ---- the Standalone's desktop icon (64 and 128 pixels), kept apart from the editor's
    # pictures, which are all embedded in the plug-in
    save("brume2", 64, 64, draw_app_icon, folder=os.path.join(HERE, "icon"))
    # ---- the preset manager's pictures (presetui_artwork.py)
    presetui_artwork.draw_all()


if __name__ == "__main__":
    main()
