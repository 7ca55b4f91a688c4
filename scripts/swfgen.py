#!/usr/bin/env python3
"""Writes the project's own small Flash movies: uncompressed SWF (version 8, ActionScript 2).

    swfgen.py colours   out.swf [--width 400] [--height 300] [--background 00a050] [--colour c02070] [--signal NAME]
    swfgen.py geturl    out.swf --url URL [--target _blank] [--on-click]
    swfgen.py demo      out.swf
    swfgen.py xmlsocket out.swf --port PORT [--host 127.0.0.1] [--line hello] [--signal NAME]
    swfgen.py pointer   out.swf [--width 400] [--height 300] [--signal pointerAt] [--ready NAME]
    swfgen.py blend     out.swf [--mode multiply|difference|erase|...] [--background rrggbb] [--colour ..] [--colour2 ..]
    swfgen.py filter    out.swf [--filter glow|shadow|matrix|blur] [--background rrggbb] [--colour rrggbb]
    swfgen.py parade    out.swf [--signal NAME] [--ticks NAME] [--fps 60]
    swfgen.py bitmapdraw out.swf [--mode multiply|...] [--background rrggbb] [--colour ..] [--colour2 ..]

From Python: swfgen.build("colours", width=320) returns the bytes of the movie.

The layers, bottom up: a bit writer and the SWF records (rectangle, matrix, colour); shapes of one
solid colour; the ActionScript 2 assembler (Asm); timelines (Movie, Sprite) that collect tags
frame by frame; and the kinds, each a function that builds a Movie from its options. A new kind
is one more function under @kind with its options.
"""
import argparse
import math
import struct
import sys

TWIPS = 20  # SWF coordinates are in twentieths of a pixel


# ---------------------------------------------------------------------------------------------
# Bits and records

def signed_bits(*values):
    """Bits that a signed bit field needs for every value (at least 1)."""
    return max([1] + [(v if v >= 0 else ~v).bit_length() + 1 for v in values])


class BitWriter:
    """Bit fields, most significant bit first, as SWF packs them."""

    def __init__(self):
        self.out = bytearray()
        self._acc = 0
        self._count = 0

    def ub(self, value, bits):
        if not 0 <= value < (1 << bits):
            raise ValueError("%d does not fit in %d unsigned bits" % (value, bits))
        self._acc = (self._acc << bits) | value
        self._count += bits
        while self._count >= 8:
            self._count -= 8
            self.out.append((self._acc >> self._count) & 0xFF)
        self._acc &= (1 << self._count) - 1

    def sb(self, value, bits):
        if not -(1 << (bits - 1)) <= value < (1 << (bits - 1)):
            raise ValueError("%d does not fit in %d signed bits" % (value, bits))
        self.ub(value & ((1 << bits) - 1), bits)

    def bytes(self):
        """The bits written so far, the last byte padded with zero bits."""
        if self._count:
            self.ub(0, 8 - self._count)
        return bytes(self.out)


def twips(px):
    return int(round(px * TWIPS))


def rect_record(xmin, xmax, ymin, ymax):
    """RECT, in twips."""
    bits = signed_bits(xmin, xmax, ymin, ymax)
    w = BitWriter()
    w.ub(bits, 5)
    for v in (xmin, xmax, ymin, ymax):
        w.sb(v, bits)
    return w.bytes()


def matrix_record(x=0.0, y=0.0, scale=1.0, rotate=0.0):
    """MATRIX: a translation in pixels, a uniform scale and a clockwise rotation in degrees."""
    angle = math.radians(rotate)
    a = d = round(scale * math.cos(angle) * 65536)
    b = round(scale * math.sin(angle) * 65536)
    c = -b
    w = BitWriter()
    if (a, d) != (65536, 65536):
        bits = signed_bits(a, d)
        w.ub(1, 1)
        w.ub(bits, 5)
        w.sb(a, bits)
        w.sb(d, bits)
    else:
        w.ub(0, 1)
    if b or c:
        bits = signed_bits(b, c)
        w.ub(1, 1)
        w.ub(bits, 5)
        w.sb(b, bits)
        w.sb(c, bits)
    else:
        w.ub(0, 1)
    tx, ty = twips(x), twips(y)
    bits = signed_bits(tx, ty) if (tx or ty) else 0
    w.ub(bits, 5)
    if bits:
        w.sb(tx, bits)
        w.sb(ty, bits)
    return w.bytes()


def parse_colour(value):
    """(r, g, b) from "rrggbb", "#rrggbb", 0xrrggbb or a tuple."""
    if isinstance(value, tuple):
        r, g, b = value
    else:
        if isinstance(value, str):
            text = value[1:] if value.startswith("#") else value
            if len(text) != 6:
                raise ValueError("colour %r is not rrggbb" % value)
            value = int(text, 16)
        r, g, b = (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF
    for c in (r, g, b):
        if not 0 <= c <= 255:
            raise ValueError("colour %r out of range" % (value,))
    return (r, g, b)


def cstring(text):
    data = text.encode("utf-8")
    if b"\0" in data:
        raise ValueError("a SWF string cannot hold a zero byte: %r" % text)
    return data + b"\0"


# Tag codes
END, SHOW_FRAME, DEFINE_SHAPE, SET_BACKGROUND_COLOR, DO_ACTION = 0, 1, 2, 9, 12
PLACE_OBJECT2, REMOVE_OBJECT2, DEFINE_SPRITE, FRAME_LABEL, FILE_ATTRIBUTES = 26, 28, 39, 43, 69
PLACE_OBJECT3 = 70

# Blend modes as PlaceObject3 and BitmapData.draw() number them.
BLEND_MODES = {"normal": 1, "layer": 2, "multiply": 3, "screen": 4, "lighten": 5, "darken": 6, "difference": 7,
               "add": 8, "subtract": 9, "invert": 10, "alpha": 11, "erase": 12, "overlay": 13, "hardlight": 14}


def tag(code, body=b""):
    """One tag: the short header for bodies under 63 bytes, the long one otherwise."""
    if len(body) < 0x3F:
        return struct.pack("<H", (code << 6) | len(body)) + body
    return struct.pack("<HI", (code << 6) | 0x3F, len(body)) + body


def fixed16(value):
    return struct.pack("<i", int(round(value * 65536)))


def fixed8(value):
    return struct.pack("<h", int(round(value * 256)))


def rgba(colour, alpha=255):
    return bytes(parse_colour(colour)) + bytes([alpha])


def glow_filter(colour, blur, strength, passes=1):
    """GLOWFILTER, outer, drawn with its object (CompositeSource)."""
    return bytes([2]) + rgba(colour) + fixed16(blur) + fixed16(blur) + fixed8(strength) + bytes([0x20 | passes])


def drop_shadow_filter(colour, blur, angle, distance, strength, passes=1):
    """DROPSHADOWFILTER, outer; the angle in degrees, clockwise from the x axis."""
    return (bytes([0]) + rgba(colour) + fixed16(blur) + fixed16(blur) + fixed16(math.radians(angle))
            + fixed16(distance) + fixed8(strength) + bytes([0x20 | passes]))


def blur_filter(blur, passes=1):
    return bytes([1]) + fixed16(blur) + fixed16(blur) + bytes([passes << 3])


def colour_matrix_filter(matrix):
    """COLORMATRIXFILTER: 4 rows of 5 (r, g, b, a, offset); offsets in 0-255."""
    if len(matrix) != 20:
        raise ValueError("a colour matrix has 20 values")
    return bytes([6]) + struct.pack("<20f", *matrix)


# ---------------------------------------------------------------------------------------------
# Shapes

def rectangle(x, y, width, height):
    return [(x, y), (x + width, y), (x + width, y + height), (x, y + height)]


def ellipse(cx, cy, rx, ry):
    """Eight quadratic curves through the points at every 45 degrees."""
    k = 1 / math.cos(math.pi / 8)  # the control point lies this far out, at the segment's middle angle
    points = [(cx + rx, cy)]
    for i in range(1, 9):
        mid, end = math.pi / 4 * (i - 0.5), math.pi / 4 * i
        points.append((cx + rx * k * math.cos(mid), cy + ry * k * math.sin(mid),
                       cx + rx * math.cos(end), cy + ry * math.sin(end)))
    return points


class Shape:
    """Closed outlines filled with one solid colour, in pixels.

    An outline is a list of points: the first is where it starts, (x, y) is a straight edge to
    there, (cx, cy, x, y) a quadratic curve to there with the control point (cx, cy). The outline
    is closed back to its start. Outlines of one shape should not overlap.
    """

    def __init__(self, colour, *outlines):
        self.colour = parse_colour(colour)
        self.outlines = [self._clockwise([tuple(twips(v) for v in p) for p in o]) for o in outlines]

    @staticmethod
    def _clockwise(outline):
        # The fill is given for the right side of the edges (FillStyle1), which is the inside
        # when the outline runs clockwise on the screen (y grows downwards).
        ends = [p[-2:] for p in outline]
        area = sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(ends, ends[1:] + ends[:1]))
        if area >= 0:
            return outline
        # Walk back: first the closing edge, then each edge from its end to its start (a curve
        # keeps its control point).
        walked_back = [ends[0], ends[-1]]
        for i in range(len(outline) - 1, 0, -1):
            walked_back.append(outline[i][:2] + ends[i - 1] if len(outline[i]) == 4 else ends[i - 1])
        return walked_back

    def bounds(self):
        xs = [p[i] for o in self.outlines for p in o for i in range(0, len(p), 2)]
        ys = [p[i] for o in self.outlines for p in o for i in range(1, len(p), 2)]
        return min(xs), max(xs), min(ys), max(ys)

    def define(self, char_id):
        """The DefineShape tag."""
        body = struct.pack("<H", char_id) + rect_record(*self.bounds())
        body += bytes([1, 0x00]) + bytes(self.colour)  # one solid fill style
        body += bytes([0])  # no line styles
        w = BitWriter()
        w.ub(1, 4)  # fill style index bits
        w.ub(0, 4)  # line style index bits
        for outline in self.outlines:
            x, y = outline[0][-2:]
            # Style change: move to the start, fill style 1 on the right.
            w.ub(0b000101, 6)
            bits = signed_bits(x, y)
            w.ub(bits, 5)
            w.sb(x, bits)
            w.sb(y, bits)
            w.ub(1, 1)
            for point in outline[1:] + [outline[0][-2:]]:
                x, y = self._edge(w, x, y, point)
        w.ub(0, 6)  # end of shape
        return tag(DEFINE_SHAPE, body + w.bytes())

    @staticmethod
    def _edge(w, x, y, point):
        if len(point) == 4:
            cx, cy, ax, ay = point
            deltas = (cx - x, cy - y, ax - cx, ay - cy)
            bits = max(2, signed_bits(*deltas))
            w.ub(0b10, 2)  # edge, curved
            w.ub(bits - 2, 4)
            for v in deltas:
                w.sb(v, bits)
            return ax, ay
        nx, ny = point
        dx, dy = nx - x, ny - y
        if dx == 0 and dy == 0:
            return x, y
        bits = max(2, signed_bits(dx, dy))
        w.ub(0b11, 2)  # edge, straight
        w.ub(bits - 2, 4)
        if dx and dy:
            w.ub(1, 1)  # general line
            w.sb(dx, bits)
            w.sb(dy, bits)
        elif dx:
            w.ub(0b00, 2)  # horizontal
            w.sb(dx, bits)
        else:
            w.ub(0b01, 2)  # vertical
            w.sb(dy, bits)
        return nx, ny


# ---------------------------------------------------------------------------------------------
# ActionScript 2 assembler

class Undefined:
    def __repr__(self):
        return "undefined"


UNDEFINED = Undefined()


class Var:
    """A value read from a variable path such as "flash.external.ExternalInterface" or "this"."""

    def __init__(self, path):
        self.path = path


class Asm:
    """Builds a list of actions; jumps and branches go to named labels.

        a = Asm()
        a.call_method("flash.external.ExternalInterface", "call", "ready").pop()
        a.stop()
        a.assemble()  # the action bytes, without the end-of-actions zero

    The methods named after an action write that action alone; assign(), call(), call_method(),
    new() and value() write the usual sequences for them. Values are Python literals (str, int,
    float, bool, None for null, UNDEFINED) or Var paths.
    """

    # Actions without operands, each a method of its name (below the class). The three actions
    # whose names the usual sequences take end in _op.
    SIMPLE = {
        "next_frame": 0x04, "prev_frame": 0x05, "play": 0x06, "stop": 0x07,
        "subtract": 0x0B, "multiply": 0x0C, "divide": 0x0D, "not_": 0x12, "pop": 0x17,
        "to_integer": 0x18, "get_variable": 0x1C, "set_variable": 0x1D, "string_add": 0x21,
        "get_property": 0x22, "set_property": 0x23, "trace": 0x26, "define_local": 0x3C,
        "call_function_op": 0x3D, "return_": 0x3E, "new_object_op": 0x40, "define_local2": 0x41,
        "init_object": 0x43, "typeof": 0x44, "add2": 0x47, "less2": 0x48, "equals2": 0x49,
        "to_number": 0x4A, "to_string": 0x4B, "push_duplicate": 0x4C, "get_member": 0x4E,
        "set_member": 0x4F, "increment": 0x50, "decrement": 0x51, "call_method_op": 0x52,
        "new_method": 0x53, "strict_equals": 0x66, "greater": 0x67,
    }
    GOTO_FRAME, GET_URL, GOTO_LABEL, PUSH, JUMP, GET_URL2, DEFINE_FUNCTION, IF = (
        0x81, 0x83, 0x8C, 0x96, 0x99, 0x9A, 0x9B, 0x9D)

    def __init__(self):
        self._items = []  # bytes, ("label", name) or ("branch", code, label)

    def action(self, code, payload=b""):
        """Any action: codes from 0x80 on carry a length and operands."""
        if code >= 0x80:
            self._items.append(struct.pack("<BH", code, len(payload)) + payload)
        elif payload:
            raise ValueError("action 0x%02x takes no operands" % code)
        else:
            self._items.append(bytes([code]))
        return self

    # Actions with operands

    def push(self, *values):
        """One Push of literal values."""
        payload = b""
        for v in values:
            if isinstance(v, str):
                payload += b"\x00" + cstring(v)
            elif v is None:
                payload += b"\x02"
            elif v is UNDEFINED:
                payload += b"\x03"
            elif isinstance(v, bool):
                payload += b"\x05" + bytes([v])
            elif isinstance(v, int):
                payload += b"\x07" + struct.pack("<i", v)
            elif isinstance(v, float):
                # A double is stored as its two 32-bit halves, high half first, each little-endian.
                raw = struct.pack("<d", v)
                payload += b"\x06" + raw[4:] + raw[:4]
            else:
                raise TypeError("cannot push %r" % (v,))
        return self.action(Asm.PUSH, payload)

    def goto_frame(self, frame):
        """To frame `frame` (1 is the first), stopped; gotoAndPlay is this and play()."""
        return self.action(Asm.GOTO_FRAME, struct.pack("<H", frame - 1))

    def goto_label(self, label):
        return self.action(Asm.GOTO_LABEL, cstring(label))

    def get_url(self, url, target):
        """getURL with both strings known."""
        return self.action(Asm.GET_URL, cstring(url) + cstring(target))

    def get_url2(self, method=0, load_target=False, load_variables=False):
        """getURL of the url and target on the stack (target on top); method 1 is GET, 2 POST."""
        return self.action(Asm.GET_URL2, bytes([(method << 6) | (load_target << 1) | load_variables]))

    def label(self, name):
        self._items.append(("label", name))
        return self

    def jump(self, label):
        self._items.append(("branch", Asm.JUMP, label))
        return self

    def if_(self, label):
        """Pops a value and goes to `label` if it is true."""
        self._items.append(("branch", Asm.IF, label))
        return self

    def define_function(self, name, params, body):
        """function name(params) { body }; an empty name leaves the function on the stack."""
        code = body.assemble()
        payload = cstring(name) + struct.pack("<H", len(params))
        payload += b"".join(cstring(p) for p in params) + struct.pack("<H", len(code))
        self.action(Asm.DEFINE_FUNCTION, payload)
        self._items.append(code)
        return self

    # The usual sequences

    def value(self, *values):
        """Pushes values in order; consecutive literals share one Push."""
        literals = []
        for v in values:
            if isinstance(v, Var):
                first, *members = v.path.split(".")
                self.push(*literals, first).get_variable()
                literals = []
                for m in members:
                    self.push(m).get_member()
            else:
                literals.append(v)
        if literals:
            self.push(*literals)
        return self

    def assign(self, path, value):
        """path = value, for a variable or a member ("answer.text")."""
        *owner, name = path.split(".")
        if owner:
            return self.value(Var(".".join(owner)), name, value).set_member()
        return self.value(name, value).set_variable()

    def call(self, function, *args):
        """function(args); leaves the result on the stack."""
        return self.value(*reversed(args), len(args), function).call_function_op()

    def call_method(self, obj, method, *args):
        """obj.method(args) for an object path; leaves the result on the stack."""
        return self.value(*reversed(args), len(args), Var(obj), method).call_method_op()

    def new(self, class_name, *args):
        """new class_name(args), left on the stack."""
        return self.value(*reversed(args), len(args), class_name).new_object_op()

    def external_call(self, function, *args):
        """flash.external.ExternalInterface.call(function, args), the result dropped."""
        return self.call_method("flash.external.ExternalInterface", "call", function, *args).pop()

    def assemble(self):
        offsets, labels, at = [], {}, 0
        for item in self._items:
            offsets.append(at)
            if isinstance(item, bytes):
                at += len(item)
            elif item[0] == "label":
                if item[1] in labels:
                    raise ValueError("label %r defined twice" % item[1])
                labels[item[1]] = at
            else:
                at += 5
        out = b""
        for item, offset in zip(self._items, offsets):
            if isinstance(item, bytes):
                out += item
            elif item[0] == "branch":
                _, code, name = item
                if name not in labels:
                    raise ValueError("no label %r" % name)
                # The offset counts from the action after the branch.
                out += struct.pack("<BHh", code, 2, labels[name] - (offset + 5))
        return out


def _simple_action(name, code):
    def write(self):
        self._items.append(bytes([code]))
        return self
    write.__name__ = name
    return write


for _name, _code in Asm.SIMPLE.items():
    setattr(Asm, _name, _simple_action(_name, _code))


# ---------------------------------------------------------------------------------------------
# Timelines

class Timeline:
    """The control tags of a timeline, frame by frame."""

    def __init__(self):
        self.tags = []

    def place(self, character, depth, x=0.0, y=0.0, scale=1.0, rotate=0.0, name=None, blend=None, filters=()):
        """Puts a new instance of a defined character (its id) at depth; a blend mode (a name of
        BLEND_MODES) or filters (each the bytes of one, see glow_filter()) make it PlaceObject3."""
        if blend is None and not filters:
            return self._place_object(depth, character, matrix_record(x, y, scale, rotate), name)
        flags = 0x06 | (0x20 if name else 0)  # has character, has matrix
        extra = (0x01 if filters else 0) | (0x02 if blend is not None else 0)
        body = struct.pack("<BBHH", flags, extra, depth, character) + matrix_record(x, y, scale, rotate)
        if name:
            body += cstring(name)
        if filters:
            body += bytes([len(filters)]) + b"".join(filters)
        if blend is not None:
            body += bytes([BLEND_MODES[blend]])
        self.tags.append(tag(PLACE_OBJECT3, body))
        return self

    def move(self, depth, x=0.0, y=0.0, scale=1.0, rotate=0.0):
        """Gives the instance at depth a new matrix."""
        return self._place_object(depth, None, matrix_record(x, y, scale, rotate), None)

    def _place_object(self, depth, character, matrix, name):
        flags = 0x04  # has matrix
        body = b""
        if character is None:
            flags |= 0x01  # move
        else:
            flags |= 0x02
            body += struct.pack("<H", character)
        body += matrix
        if name:
            flags |= 0x20
            body += cstring(name)
        self.tags.append(tag(PLACE_OBJECT2, struct.pack("<BH", flags, depth) + body))
        return self

    def remove(self, depth):
        self.tags.append(tag(REMOVE_OBJECT2, struct.pack("<H", depth)))
        return self

    def label(self, name):
        self.tags.append(tag(FRAME_LABEL, cstring(name)))
        return self

    def actions(self, asm):
        self.tags.append(tag(DO_ACTION, asm.assemble() + b"\x00"))
        return self

    def show_frame(self):
        self.tags.append(tag(SHOW_FRAME))
        return self

    def _control_tags(self):
        tags = list(self.tags)
        if not tags or tags[-1] != tag(SHOW_FRAME):
            tags.append(tag(SHOW_FRAME))
        return b"".join(tags), tags.count(tag(SHOW_FRAME))


class Sprite(Timeline):
    """A movie clip with a timeline of its own; define it in its movie when it is complete."""

    def define(self, char_id):
        tags, frames = self._control_tags()
        return tag(DEFINE_SPRITE, struct.pack("<HH", char_id, frames) + tags + tag(END))


class Movie(Timeline):
    def __init__(self, width, height, background, fps=24.0, version=8):
        super().__init__()
        self.width, self.height, self.fps, self.version = width, height, fps, version
        self.background = parse_colour(background)
        self._next_id = 1

    def define(self, character):
        """Adds the definition of a Shape or Sprite here and returns its character id."""
        char_id = self._next_id
        self._next_id += 1
        self.tags.append(character.define(char_id))
        return char_id

    def to_bytes(self):
        tags, frames = self._control_tags()
        # FileAttributes first (from version 8 on): ActionScript 2, network access allowed.
        body = tag(FILE_ATTRIBUTES, struct.pack("<I", 0x01))
        body += tag(SET_BACKGROUND_COLOR, bytes(self.background)) + tags + tag(END)
        frame = rect_record(0, twips(self.width), 0, twips(self.height))
        rest = frame + struct.pack("<HH", int(round(self.fps * 256)), frames) + body
        return b"FWS" + bytes([self.version]) + struct.pack("<I", 8 + len(rest)) + rest


# ---------------------------------------------------------------------------------------------
# Kinds

class Option:
    def __init__(self, name, type_, default, help_, required=False):
        self.name, self.type, self.default, self.help, self.required = name, type_, default, help_, required


KINDS = {}


def kind(name, *options):
    def register(builder):
        KINDS[name] = (builder, options)
        return builder
    return register


@kind("colours",
      Option("width", int, 400, "stage width in pixels"),
      Option("height", int, 300, "stage height in pixels"),
      Option("background", parse_colour, "00a050", "stage colour, rrggbb"),
      Option("colour", parse_colour, "c02070", "rectangle colour, rrggbb"),
      Option("signal", str, None, "page function that frame 1 calls through ExternalInterface"))
def colours_movie(width, height, background, colour, signal):
    """Known colours at known places: the stage in the background colour, a rectangle.

    The rectangle spans 10 % to 40 % of the width and of the height: its middle is at a quarter
    of each, the stage's middle shows the background."""
    movie = Movie(width, height, background)
    box = movie.define(Shape(colour, rectangle(width * 0.1, height * 0.1, width * 0.3, height * 0.3)))
    movie.place(box, depth=1)
    a = Asm()
    if signal:
        a.external_call(signal)
    movie.actions(a.stop())
    return movie


@kind("pointer",
      Option("width", int, 400, "stage width in pixels"),
      Option("height", int, 300, "stage height in pixels"),
      Option("background", parse_colour, "00a050", "stage colour, rrggbb"),
      Option("colour", parse_colour, "c02070", "rectangle colour, rrggbb"),
      Option("signal", str, "pointerAt", "page function called with the stage position of each mouse press"),
      Option("ready", str, None, "page function that frame 1 calls through ExternalInterface"))
def pointer_movie(width, height, background, colour, signal, ready):
    """Says where on its stage the mouse goes down: signal(_xmouse, _ymouse) on each press.

    Drawn as `colours` is, so that a test can also find the stage on screen."""
    movie = Movie(width, height, background)
    box = movie.define(Shape(colour, rectangle(width * 0.1, height * 0.1, width * 0.3, height * 0.3)))
    movie.place(box, depth=1)
    a = Asm()
    # Mouse.addListener({onMouseDown: function () { ExternalInterface.call(signal, _root._xmouse, _root._ymouse); }})
    handler = Asm().external_call(signal, Var("_root._xmouse"), Var("_root._ymouse"))
    a.value("presses").new("Object").set_variable()
    a.value(Var("presses"), "onMouseDown").define_function("", [], handler).set_member()
    a.call_method("Mouse", "addListener", Var("presses")).pop()
    if ready:
        a.external_call(ready)
    movie.actions(a.stop())
    return movie


@kind("geturl",
      Option("url", str, None, "address to open", required=True),
      Option("target", str, "_blank", "window to open it in"),
      Option("on_click", bool, False, "open it on a click on the stage instead of on frame 1"))
def geturl_movie(url, target, on_click):
    """getURL(url, target) on the first frame or on a click, then stop."""
    movie = Movie(400, 300, "3050a0")
    a = Asm()
    if on_click:
        # Mouse.addListener({onMouseDown: function () { getURL(url, target); }})
        handler = Asm().get_url(url, target)
        a.value("clicks").new("Object").set_variable()
        a.value(Var("clicks"), "onMouseDown").define_function("", [], handler).set_member()
        a.call_method("Mouse", "addListener", Var("clicks")).pop()
    else:
        a.get_url(url, target)
    movie.actions(a.stop())
    return movie


@kind("xmlsocket",
      Option("host", str, "127.0.0.1", "host to connect to"),
      Option("port", int, None, "port to connect to", required=True),
      Option("line", str, "hello", "text to send (XMLSocket ends it with a zero byte)"),
      Option("signal", str, None, "page function called with the answer (null when the connection fails, "
             "'(closed)' when it closes)"))
def xmlsocket_movie(host, port, line, signal):
    """An XMLSocket client: connects, sends the line and shows the answer.

    The answer is the first message that comes back, up to the zero byte that ends an XMLSocket
    message. A connection that the other side closes shows "closed"."""
    movie = Movie(400, 300, "202830")
    a = Asm()
    a.call_method("_root", "createTextField", "answer", 1, 10, 10, 380, 280).pop()
    a.value(Var("answer"), "textColor", 0xFFFFFF).set_member()
    a.assign("answer.text", "connecting to %s:%d" % (host, port))

    on_connect = Asm().value(Var("ok")).if_("connected")
    on_connect.assign("answer.text", "no connection")
    if signal:
        on_connect.external_call(signal, None)
    on_connect.jump("done").label("connected")
    on_connect.call_method("this", "send", line).pop()
    on_connect.label("done")

    on_data = Asm().assign("answer.text", Var("data"))
    if signal:
        on_data.external_call(signal, Var("data"))

    a.value("socket").new("XMLSocket").set_variable()
    a.value(Var("socket"), "onConnect").define_function("", ["ok"], on_connect).set_member()
    on_close = Asm().assign("answer.text", "closed")
    if signal:
        on_close.external_call(signal, "(closed)")

    a.value(Var("socket"), "onData").define_function("", ["data"], on_data).set_member()
    a.value(Var("socket"), "onClose").define_function("", [], on_close).set_member()
    a.call_method("socket", "connect", host, port).pop()
    movie.actions(a.stop())
    return movie


def _blend_name(value):
    if value not in BLEND_MODES:
        raise ValueError("unknown blend mode %r (known: %s)" % (value, ", ".join(sorted(BLEND_MODES))))
    return value


def _filter_name(value):
    if value not in FILTERS:
        raise ValueError("unknown filter %r (known: %s)" % (value, ", ".join(sorted(FILTERS))))
    return value


@kind("blend",
      Option("mode", _blend_name, "multiply", "blend mode of the upper group; erase puts everything in a layer"),
      Option("background", parse_colour, "00a050", "stage colour, rrggbb"),
      Option("colour", parse_colour, "c02070", "lower rectangle, rrggbb"),
      Option("colour2", parse_colour, "60c0f0", "upper rectangle, rrggbb"),
      Option("colour3", parse_colour, "f0d040", "inner rectangle, on the upper one in its group, rrggbb"))
def blend_movie(mode, background, colour, colour2, colour3):
    """Two overlapping rectangles, the upper one with a smaller one on it drawn as one group with a
    blend mode, on a 400x300 stage.

    The lower spans 10 % to 50 % of the width and of the height (40-200 x 30-150 px), the upper
    30 % to 70 % (120-280 x 90-210 px), the inner one 140-260 x 110-190 px. The group is blended as
    a whole: where the inner one lies, only it meets the lower one. With erase everything sits in
    a sprite drawn as a layer, so that the group cuts a hole into the lower one."""
    movie = Movie(400, 300, background)
    lower = Shape(colour, rectangle(40, 30, 160, 120))
    upper = Sprite()
    upper.place(movie.define(Shape(colour2, rectangle(120, 90, 160, 120))), depth=1)
    upper.place(movie.define(Shape(colour3, rectangle(140, 110, 120, 80))), depth=2)
    if mode == "erase":
        group = Sprite()
        group.place(movie.define(lower), depth=1)
        group.place(movie.define(upper), depth=2, blend="erase")
        movie.place(movie.define(group), depth=1, blend="layer")
    else:
        movie.place(movie.define(lower), depth=1)
        movie.place(movie.define(upper), depth=2, blend=mode)
    movie.actions(Asm().stop())
    return movie


# What each filter of the `filter` kind does to its rectangle, and with which values.
FILTERS = {
    # A yellow ring; strength 100 makes it opaque wherever the blur reaches.
    "glow": lambda: glow_filter("ffff00", blur=16, strength=100),
    # Black, 20 px down and to the right at 45 degrees, hardly blurred.
    "shadow": lambda: drop_shadow_filter("000000", blur=2, angle=45, distance=20, strength=1),
    # Red and blue swapped, green inverted: (r, g, b) -> (b, 255 - g, r).
    "matrix": lambda: colour_matrix_filter([0, 0, 1, 0, 0,
                                            0, -1, 0, 0, 255,
                                            1, 0, 0, 0, 0,
                                            0, 0, 0, 1, 0]),
    "blur": lambda: blur_filter(16),
}


@kind("filter",
      Option("filter", _filter_name, "glow", "glow, shadow, matrix or blur (values in FILTERS)"),
      Option("background", parse_colour, "00a050", "stage colour, rrggbb"),
      Option("colour", parse_colour, "c02070", "rectangle colour, rrggbb"))
def filter_movie(filter, background, colour):
    """A rectangle with one filter on a 400x300 stage; the rectangle spans 30 % to 70 % of the
    width and of the height (120-280 x 90-210 px)."""
    movie = Movie(400, 300, background)
    box = movie.define(Shape(colour, rectangle(120, 90, 160, 120)))
    movie.place(box, depth=1, filters=[FILTERS[filter]()])
    movie.actions(Asm().stop())
    return movie


@kind("bitmapdraw",
      Option("mode", _blend_name, "multiply", "blend mode of the draw"),
      Option("background", parse_colour, "00a050", "stage colour, rrggbb"),
      Option("colour", parse_colour, "c02070", "the bitmap's fill, rrggbb"),
      Option("colour2", parse_colour, "60c0f0", "the drawn rectangle, rrggbb"))
def bitmapdraw_movie(mode, background, colour, colour2):
    """BitmapData.draw() with a blend mode, on a 400x300 stage (ActionScript 2).

    An opaque bitmap of 240x180 px filled with `colour` shows at the stage's top left; a sprite
    off the stage holds a rectangle in `colour2` at 120-360 x 90-270 of its own coordinates, which
    draw() puts into the bitmap with the blend mode: they overlap at 120-240 x 90-180."""
    movie = Movie(400, 300, background)
    source = Sprite()
    source.place(movie.define(Shape(colour2, rectangle(120, 90, 240, 180))), depth=1)
    movie.place(movie.define(source), depth=1, x=-1000, y=-1000, name="source")
    a = Asm()
    fill = (parse_colour(colour)[0] << 16) | (parse_colour(colour)[1] << 8) | parse_colour(colour)[2]
    # picture = new flash.display.BitmapData(240, 180, false, 0xff000000 | fill)
    a.value("picture", fill - 0x1000000, False, 180, 240, 4, Var("flash.display"), "BitmapData").new_method()
    a.set_variable()
    # picture.draw(source, new flash.geom.Matrix(), null, mode)
    a.value(mode, None, 0, Var("flash.geom"), "Matrix").new_method()
    a.value(Var("source"), 4, Var("picture"), "draw").call_method_op().pop()
    # _root.createEmptyMovieClip("shown", 2).attachBitmap(picture, 1)
    a.value(1, Var("picture"), 2).call_method("_root", "createEmptyMovieClip", "shown", 2)
    a.value("attachBitmap").call_method_op().pop()
    movie.actions(a.stop())
    return movie


@kind("parade",
      Option("signal", str, None, "page function that frame 1 calls through ExternalInterface"),
      Option("ticks", str, None, "page function called with the count of frames played, every 30th frame"),
      Option("fps", float, 60.0, "frame rate"))
def parade_movie(signal, ticks, fps):
    """A benchmark for filters: twelve boxes with a glow and a drop shadow, every other one drawn
    with the multiply blend mode, move across a 400x300 stage, one step per frame."""
    movie = Movie(400, 300, "1d5f8a", fps=fps)
    box = movie.define(Shape("f4e4c1", rectangle(0, 0, 40, 30)))
    lane = Sprite()
    steps = 40
    lane.place(box, depth=1)
    for i in range(1, steps):
        lane.show_frame()
        lane.move(1, x=i * 10)
    lane_id = movie.define(lane)
    effects = [glow_filter("ffd166", blur=8, strength=2), drop_shadow_filter("000000", blur=4, angle=45, distance=6, strength=1)]
    for i in range(12):
        movie.place(lane_id, depth=i + 1, x=-40 + (i % 3) * 13, y=8 + i * 24, filters=effects,
                    blend="multiply" if i % 2 else None)
    a = Asm()
    if ticks:
        a.value("played", 0).set_variable()
        tick = Asm().value("played", Var("played")).increment().set_variable()
        tick.value(Var("played"), 30).action(0x3F).value(0).equals2().not_().if_("skip")
        tick.external_call(ticks, Var("played")).label("skip")
        a.value(Var("_root"), "onEnterFrame").define_function("", [], tick).set_member()
    if signal:
        a.external_call(signal)
    movie.actions(a.stop())
    return movie


SEA, SEA_DARK, WAVE = "1d5f8a", "174e73", "2a7ab0"
HULL, MAST, SAIL, FLAG, SUN, CLOUD, TEXT = "6b3e26", "3b2416", "f4e4c1", "c0392b", "ffd166", "ffffff", 0xF4E4C1
PORTHOLE = "d8eef7"


def wave_strip(colour, top, crest, length, width, bottom):
    """A band of the sea down to `bottom` whose upper edge is a row of crests `length` pixels
    apart, one crest longer on each side than `width`."""
    outline = [(-length, top + crest)]
    x = -length
    while x < width + length:
        outline.append((x + length / 2, top - crest, x + length, top + crest))
        x += length
    outline += [(x, bottom), (-length, bottom)]
    return Shape(colour, outline)


@kind("demo")
def demo_movie():
    """The demo site's game: a ship at sea, 640x360.

    A ship rocks between two rows of waves under a sun and a drifting cloud, with a voyage
    counter. The timeline loops with gotoAndPlay("sail"); a click stops and restarts it."""
    w, h, loop = 640, 360, 96
    movie = Movie(w, h, "8ecae6", fps=24)
    sun = movie.define(Shape(SUN, ellipse(0, 0, 34, 34)))
    cloud = movie.define(Shape(CLOUD, ellipse(-40, 0, 40, 16), ellipse(28, -6, 30, 20)))
    sea = movie.define(Shape(SEA, rectangle(0, 250, w, h - 250)))
    back_waves = movie.define(wave_strip(WAVE, 236, 6, 80, w, 300))
    front_waves = movie.define(wave_strip(SEA_DARK, 292, 8, 64, w, h))

    ship = Sprite()
    parts = [
        Shape(HULL, [(-70, 0), (70, 0), (50, 28), (-52, 28)]),
        Shape(MAST, rectangle(-4, -96, 8, 96)),
        Shape(SAIL, [(-8, -90), (-8, -20), (-62, -20)], [(8, -84), (58, -22), (8, -22)]),
        Shape(FLAG, [(4, -112), (30, -104), (4, -96)]),
        Shape(PORTHOLE, rectangle(-46, 8, 10, 6), rectangle(-20, 8, 10, 6), rectangle(6, 8, 10, 6)),
    ]
    for depth, part in enumerate(parts, start=1):
        ship.place(movie.define(part), depth)
    for i in range(24):  # rocking, a full swing a second
        if i:
            ship_phase = 2 * math.pi * i / 24
            for depth in range(1, len(parts) + 1):
                ship.move(depth, 0, 3 * math.sin(ship_phase), rotate=4 * math.sin(ship_phase + 0.6))
        ship.show_frame()
    ship_id = movie.define(ship)

    # Frame 1: the scene and the actions that run once.
    movie.place(sun, 1, 540, 70)
    movie.place(cloud, 2, w + 60, 60)
    movie.place(sea, 3)
    movie.place(back_waves, 4)
    movie.place(ship_id, 5, 260, 258, name="ship")
    movie.place(front_waves, 6)
    a = Asm()
    a.assign("voyage", 0)
    a.value("paused", False).set_variable()
    a.value("title_format").new("TextFormat", "_sans", 26, TEXT, True).set_variable()
    a.call_method("_root", "createTextField", "title", 10, 16, 10, 320, 40).pop()
    a.call_method("title", "setNewTextFormat", Var("title_format")).pop()
    a.assign("title.text", "Corsairgale")
    a.call_method("_root", "createTextField", "status", 11, 16, 320, 300, 30).pop()
    a.assign("status.textColor", TEXT)
    a.assign("status.text", "Voyage 0 - click to drop anchor")
    # A click stops the ship and the sea, the next one sets sail again.
    toggle = Asm().value(Var("paused")).if_("resume")
    toggle.call_method("_root", "stop").pop().call_method("ship", "stop").pop()
    toggle.assign("paused", True).jump("done")
    toggle.label("resume")
    toggle.call_method("_root", "play").pop().call_method("ship", "play").pop()
    toggle.assign("paused", False).label("done")
    a.value("helm").new("Object").set_variable()
    a.value(Var("helm"), "onMouseDown").define_function("", [], toggle).set_member()
    a.call_method("Mouse", "addListener", Var("helm")).pop()
    movie.actions(a)
    movie.show_frame()

    # Frames 2 to 97, four seconds: two periods of both wave rows, the cloud drifts across once.
    movie.label("sail")
    for i in range(loop):
        t = i / loop
        movie.move(4, -80 * ((2 * t) % 1), 0)
        movie.move(6, -64 + 64 * ((2 * t) % 1), 0)
        movie.move(2, w + 60 - (w + 160) * t, 60)
        movie.move(5, 260 + 10 * math.sin(2 * math.pi * t), 258)
        if i == loop - 1:
            end = Asm()
            end.value("voyage", Var("voyage")).increment().set_variable()
            end.value(Var("status"), "text", "Voyage ", Var("voyage")).add2()
            end.value(" - click to drop anchor").add2().set_member()
            movie.actions(end.goto_label("sail").play())
        movie.show_frame()
    return movie


def build(kind_name, **options):
    """The bytes of a movie of the kind, with the given options and the defaults for the rest."""
    if kind_name not in KINDS:
        raise ValueError("unknown kind %r (known: %s)" % (kind_name, ", ".join(sorted(KINDS))))
    builder, declared = KINDS[kind_name]
    names = {o.name for o in declared}
    unknown = set(options) - names
    if unknown:
        raise ValueError("%s takes no option %s" % (kind_name, ", ".join(sorted(unknown))))
    values = {}
    for o in declared:
        value = options.get(o.name, o.default)
        if value is None and o.required:
            raise ValueError("%s needs --%s" % (kind_name, o.name.replace("_", "-")))
        if value is not None and o.type is not bool:
            value = o.type(value)
        values[o.name] = value
    return builder(**values).to_bytes()


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    kinds = parser.add_subparsers(dest="kind", required=True, metavar="kind")
    for name, (builder, options) in KINDS.items():
        summary = builder.__doc__.split("\n")[0].replace("%", "%%")
        sub = kinds.add_parser(name, help=summary, description=summary)
        sub.add_argument("out", help="SWF file to write")
        for o in options:
            flag = "--" + o.name.replace("_", "-")
            if o.type is bool:
                sub.add_argument(flag, dest=o.name, action="store_true", help=o.help.replace("%", "%%"))
            else:
                sub.add_argument(flag, dest=o.name, type=str if o.type is parse_colour else o.type,
                                 default=o.default, required=o.required, help=o.help.replace("%", "%%"))
    args = vars(parser.parse_args(argv))
    kind_name, out = args.pop("kind"), args.pop("out")
    try:
        data = build(kind_name, **args)
    except ValueError as e:
        parser.error(str(e))
    with open(out, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
