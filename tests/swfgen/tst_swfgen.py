#!/usr/bin/env python3
"""scripts/swfgen.py: the movies read back with a reader of this test's own, and action bytes
compared with encodings worked out by hand from the SWF file format."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")
sys.path.insert(0, SCRIPTS)
import swfgen  # noqa: E402

END, SHOW_FRAME, DEFINE_SHAPE, SET_BACKGROUND_COLOR, DO_ACTION = 0, 1, 2, 9, 12
PLACE_OBJECT2, DEFINE_SPRITE, FRAME_LABEL, FILE_ATTRIBUTES = 26, 39, 43, 69
PLACE_OBJECT3 = 70


class Bits:
    def __init__(self, data, pos=0):
        self.data, self.bit = data, pos * 8

    def ub(self, n):
        v = 0
        for _ in range(n):
            v = (v << 1) | ((self.data[self.bit // 8] >> (7 - self.bit % 8)) & 1)
            self.bit += 1
        return v

    def sb(self, n):
        v = self.ub(n)
        return v - (1 << n) if n and v >> (n - 1) else v

    def byte_end(self):
        return (self.bit + 7) // 8


def read_rect(data, pos):
    b = Bits(data, pos)
    n = b.ub(5)
    return tuple(b.sb(n) for _ in range(4)), b.byte_end()


def read_tags(data, pos):
    """[(code, body)] up to and including End; fails on a tag that runs past the data."""
    tags = []
    while True:
        (word,) = struct.unpack_from("<H", data, pos)
        code, length, pos = word >> 6, word & 0x3F, pos + 2
        if length == 0x3F:
            (length,) = struct.unpack_from("<I", data, pos)
            pos += 4
        if pos + length > len(data):
            raise AssertionError("tag %d runs past the end" % code)
        tags.append((code, data[pos:pos + length]))
        pos += length
        if code == END:
            return tags, pos


def read_movie(data):
    """Header fields and top-level tags; the tags must end exactly at the end of the file."""
    sig, version, length = data[:3], data[3], struct.unpack_from("<I", data, 4)[0]
    rect, pos = read_rect(data, 8)
    rate, frames = struct.unpack_from("<HH", data, pos)
    tags, end = read_tags(data, pos + 4)
    return dict(signature=sig, version=version, length=length, rect=rect, rate=rate / 256,
                frames=frames, tags=tags, end=end)


def action_codes(body):
    """The action codes of a DoAction body, walking the length fields; the body must end with
    the end-of-actions zero right after the last action."""
    codes, pos = [], 0
    while body[pos] != 0:
        code = body[pos]
        pos += 1 + (2 + struct.unpack_from("<H", body, pos + 1)[0] if code >= 0x80 else 0)
        codes.append(code)
    assert pos == len(body) - 1, "bytes after the end of the actions"
    return codes


def shape_outlines(body):
    """Fill colours and outlines (lists of corner points in twips) of a DefineShape."""
    char_id = struct.unpack_from("<H", body)[0]
    bounds, pos = read_rect(body, 2)
    fills = []
    for _ in range(body[pos]):
        assert body[pos + 1] == 0x00, "only solid fills"
        fills.append(tuple(body[pos + 2:pos + 5]))
        pos += 4
    pos += 1
    assert body[pos] == 0, "no line styles"
    b = Bits(body, pos + 1)
    fill_bits, line_bits = b.ub(4), b.ub(4)
    outlines, x, y = [], 0, 0
    while True:
        if b.ub(1) == 0:
            flags = b.ub(5)
            if flags == 0:
                break
            assert not flags & 0x10, "no new styles"
            if flags & 0x01:
                n = b.ub(5)
                x, y = b.sb(n), b.sb(n)
                outlines.append([(x, y)])
            # The fill is on the right of each edge (fill style 1), none on the left.
            if flags & 0x02:
                assert b.ub(fill_bits) == 0
            if flags & 0x04:
                assert b.ub(fill_bits) == 1
            if flags & 0x08:
                b.ub(line_bits)
        elif b.ub(1) == 1:
            n = b.ub(4) + 2
            if b.ub(1):
                x, y = x + b.sb(n), y + b.sb(n)
            elif b.ub(1):
                y += b.sb(n)
            else:
                x += b.sb(n)
            outlines[-1].append((x, y))
        else:
            n = b.ub(4) + 2
            control_x, control_y, anchor_x, anchor_y = (b.sb(n) for _ in range(4))
            x, y = x + control_x + anchor_x, y + control_y + anchor_y
            outlines[-1].append((x, y))
    assert b.byte_end() == len(body), "bytes after the shape records"
    return char_id, bounds, fills, outlines


class TestSwfgen(unittest.TestCase):
    KINDS = {
        "colours": {},
        "colours with a signal": {"signal": "swfReady"},
        "geturl": {"url": "http://127.0.0.1/x"},
        "geturl on a click": {"url": "http://127.0.0.1/x", "on_click": True},
        "demo": {},
        "xmlsocket": {"port": 5555, "signal": "answered"},
        "blend": {},
        "blend erase": {"mode": "erase"},
        "filter glow": {"filter": "glow"},
        "filter shadow": {"filter": "shadow"},
        "filter matrix": {"filter": "matrix"},
        "filter blur": {"filter": "blur"},
        "bitmapdraw": {},
        "parade": {"signal": "firstFrame", "ticks": "frames"},
    }

    def test_every_kind_reads_back(self):
        for row, options in self.KINDS.items():
            with self.subTest(row):
                data = swfgen.build(row.split()[0], **options)
                movie = read_movie(data)
                self.assertEqual(movie["signature"], b"FWS")
                self.assertEqual(movie["version"], 8)
                self.assertEqual(movie["length"], len(data))
                self.assertEqual(movie["end"], len(data))
                codes = [code for code, _ in movie["tags"]]
                self.assertEqual(codes[:2], [FILE_ATTRIBUTES, SET_BACKGROUND_COLOR])
                self.assertEqual(codes[-2:], [SHOW_FRAME, END])
                self.assertEqual(codes.count(END), 1)
                self.assertEqual(movie["frames"], codes.count(SHOW_FRAME))
                defined = set()
                for code, body in movie["tags"]:
                    if code in (DEFINE_SHAPE, DEFINE_SPRITE):
                        defined.add(struct.unpack_from("<H", body)[0])
                    if code == DEFINE_SPRITE:
                        sprite_frames = struct.unpack_from("<H", body, 2)[0]
                        inner, end = read_tags(body, 4)
                        self.assertEqual(end, len(body))
                        self.assertEqual(sprite_frames, [c for c, _ in inner].count(SHOW_FRAME))
                    if code == PLACE_OBJECT2 and body[0] & 0x02:
                        self.assertIn(struct.unpack_from("<H", body, 3)[0], defined)
                    if code == PLACE_OBJECT3 and body[0] & 0x02:
                        self.assertIn(struct.unpack_from("<H", body, 4)[0], defined)
                    if code == DO_ACTION:
                        action_codes(body)

    def test_blend_modes_and_filters_known_bytes(self):
        # PlaceObject3 by hand: flags (has character, has matrix), extra flags (filter list 0x01,
        # blend mode 0x02), depth, character, the identity matrix (one zero byte), then the filter
        # list and the blend mode byte (multiply 3, difference 7, layer 2, erase 12).
        def placed(movie):
            tags = [(code, body) for code, body in read_movie(movie)["tags"] if code == PLACE_OBJECT3]
            found = list(tags)
            for code, body in read_movie(movie)["tags"]:
                if code == DEFINE_SPRITE:
                    found += [(c, b) for c, b in read_tags(body, 4)[0] if c == PLACE_OBJECT3]
            return [body for _, body in found]

        multiply = placed(swfgen.build("blend", mode="multiply"))
        self.assertEqual(len(multiply), 1)
        self.assertEqual(multiply[0][:2], bytes([0x06, 0x02]))
        self.assertEqual(multiply[0][-1], 3)
        self.assertEqual(placed(swfgen.build("blend", mode="difference"))[0][-1], 7)
        erase = sorted(body[-1] for body in placed(swfgen.build("blend", mode="erase")))
        self.assertEqual(erase, [2, 12])

        glow = placed(swfgen.build("filter", filter="glow"))[0]
        self.assertEqual(glow[:2], bytes([0x06, 0x01]))
        # One glow: id 2, RGBA ffff00ff, blur 16.0 twice (16.16 fixed), strength 100.0 (8.8 fixed),
        # outer, not knocked out, composite source, 1 pass.
        expected = bytes([1, 2, 0xFF, 0xFF, 0x00, 0xFF]) + bytes([0, 0, 16, 0]) * 2 + bytes([0, 100, 0x21])
        self.assertTrue(glow.endswith(expected), glow.hex())
        matrix = placed(swfgen.build("filter", filter="matrix"))[0]
        self.assertEqual(matrix[-82:-80], bytes([1, 6]))
        values = struct.unpack("<20f", matrix[-80:])
        self.assertEqual(values[:5], (0, 0, 1, 0, 0))
        self.assertEqual(values[5:10], (0, -1, 0, 0, 255))

    def test_long_tag_header_from_63_bytes(self):
        for size in (62, 63, 64, 300):
            with self.subTest(size=size):
                data = swfgen.tag(DO_ACTION, bytes(size)) + swfgen.tag(END)
                self.assertEqual(len(data), size + (2 if size < 63 else 6) + 2)
                self.assertEqual(read_tags(data, 0)[0], [(DO_ACTION, bytes(size)), (END, b"")])

    def test_colours_are_where_the_tests_look(self):
        # The stage's middle is background; the rectangle spans 10 % to 40 % of each side.
        rows = [({}, 400, 300, (0x00, 0xA0, 0x50), (0xC0, 0x20, 0x70)),
                ({"width": 320, "height": 200, "background": "#ff0000", "colour": "0000ff"},
                 320, 200, (255, 0, 0), (0, 0, 255))]
        for options, w, h, background, colour in rows:
            with self.subTest(options=options):
                movie = read_movie(swfgen.build("colours", **options))
                self.assertEqual(movie["rect"], (0, w * 20, 0, h * 20))
                tags = dict(movie["tags"])
                self.assertEqual(tuple(tags[SET_BACKGROUND_COLOR]), background)
                char_id, bounds, fills, outlines = shape_outlines(tags[DEFINE_SHAPE])
                self.assertEqual(fills, [colour])
                x0, x1, y0, y1 = w * 2, w * 8, h * 2, h * 8  # twips: 10 % and 40 %
                self.assertEqual(bounds, (x0, x1, y0, y1))
                self.assertEqual(outlines, [[(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)]])
                # Placed at depth 1 with the identity matrix: no scale, no rotation, no move.
                self.assertEqual(tags[PLACE_OBJECT2], bytes([0x06, 1, 0]) + struct.pack("<H", char_id) + b"\x00")

    def test_action_bytes_known_answers(self):
        def actions(options):
            return dict(read_movie(swfgen.build(**options))["tags"])[DO_ACTION]

        # getURL("http://x/", "_blank"); stop();
        self.assertEqual(actions(dict(kind_name="geturl", url="http://x/")),
                         bytes.fromhex("831100") + b"http://x/\0_blank\0" + bytes.fromhex("07 00"))
        # flash.external.ExternalInterface.call("ready"); stop();
        self.assertEqual(actions(dict(kind_name="colours", signal="ready")), b"".join([
            bytes.fromhex("961300 00") + b"ready\0" + bytes.fromhex("07 01000000 00") + b"flash\0",
            bytes.fromhex("1c 960a00 00") + b"external\0",
            bytes.fromhex("4e 961300 00") + b"ExternalInterface\0",
            bytes.fromhex("4e 960600 00") + b"call\0",
            bytes.fromhex("52 17 07 00")]))

    def test_assembler_known_answers(self):
        rows = {
            # 1.5 is 3ff8000000000000: its two little-endian halves, the high one first.
            "push of each type": (
                lambda a: a.push(1.5, None, swfgen.UNDEFINED, True, False, -2, "é"),
                "961800 06 0000f83f 00000000 02 03 0501 0500 07 feffffff 00 c3a9 00"),
            # if (true) goto L; trace(1); L: stop; then back to the start.
            "branches to labels": (
                lambda a: a.label("top").push(True).if_("over").push(1).trace().label("over").stop().jump("top"),
                "960200 0501 9d0200 0900 960500 0701000000 26 07 990200 e7ff"),
            # An unnamed function(){ getURL("a", "b"); }, the body right after the definition.
            "function definition": (
                lambda a: a.define_function("", [], swfgen.Asm().get_url("a", "b")),
                "9b0500 00 0000 0700 830400 6100 6200"),
            "gotoAndPlay(3) and of a label": (
                lambda a: a.goto_frame(3).play().goto_label("sail").play(),
                "810200 0200 06 8c0500 7361696c00 06"),
        }
        for row, (program, expected) in rows.items():
            with self.subTest(row):
                a = swfgen.Asm()
                program(a)
                self.assertEqual(a.assemble().hex(), bytes.fromhex(expected).hex())

    def test_demo_loops_from_its_second_frame(self):
        movie = read_movie(swfgen.build("demo"))
        self.assertEqual(movie["rect"], (0, 640 * 20, 0, 360 * 20))
        self.assertGreater(movie["frames"], 2)
        frame, labels, last_actions = 1, {}, None
        for code, body in movie["tags"]:
            if code == FRAME_LABEL:
                labels[body[:-1].decode()] = frame
            if code == DO_ACTION:
                last_actions = (frame, body)
            frame += code == SHOW_FRAME
        self.assertEqual(labels, {"sail": 2})
        self.assertEqual(last_actions[0], movie["frames"])
        self.assertTrue(last_actions[1].endswith(bytes.fromhex("8c0500") + b"sail\0" + bytes.fromhex("06 00")))

    def test_command_line_writes_what_build_returns(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "c.swf")
            subprocess.run([sys.executable, os.path.join(SCRIPTS, "swfgen.py"), "colours", out, "--width", "320",
                            "--colour", "0000ff", "--signal", "ready"], check=True)
            with open(out, "rb") as f:
                self.assertEqual(f.read(), swfgen.build("colours", width=320, colour="0000ff", signal="ready"))
            missing = subprocess.run([sys.executable, os.path.join(SCRIPTS, "swfgen.py"), "geturl", out],
                                     capture_output=True)
            self.assertEqual(missing.returncode, 2)
        with self.assertRaises(ValueError):
            swfgen.build("colours", depth=3)
        with self.assertRaises(ValueError):
            swfgen.build("nothing")


if __name__ == "__main__":
    unittest.main(verbosity=2)
