#!/usr/bin/env python3
"""Writes the site data files the converter's tests read.

An independent writer of the file layout: header, index, then the blocks in the order
Site, Trace, Pgm, Evt, Hist, PD, Status, Garbage, [Template], Chan.
usage: make_sitefiles.py OUTDIR
"""
import os
import struct
import sys


def text_block(lines):
    body = b"".join(l + b"\r\n" for l in lines) + b"\0"
    return struct.pack("<I", len(body)) + body


def pd_block(pd):
    if pd is None:
        return struct.pack("<h", -1)
    t = pd["type"]
    out = struct.pack("<h", t) + struct.pack("<6f", *pd["args"])
    if t in (17, 21):
        for r in range(100):
            out += struct.pack("<ff", r * 0.25, r * r * 0.5)
        out += struct.pack("<HH", pd["head_units"], pd["flow_units"])
    out += struct.pack("<HHfHfff", pd["flow_units"], pd["hi_on"], pd["hi"], pd["lo_on"], pd["lo"],
                       pd["conv_in"], pd["conv_fps"])
    return out


def chan_header(ch):
    count = len(ch["values"]) | (0x80000000 if "status" in ch else 0)
    s, e = ch["start"], ch["end"]  # (month, day, year2, hour, minute)
    return struct.pack("<HIHH5H5HHfHf", ch["type"], count, ch["interval"], ch["units"], *s, *e,
                       ch.get("hi_on", 0), ch.get("hi", 0.0), ch.get("lo_on", 0), ch.get("lo", 0.0))


def chan_block(channels, base):
    out = struct.pack("<H", len(channels))
    pos = base + 2
    for ch in channels:
        body = struct.pack("<%df" % len(ch["values"]), *ch["values"])
        if "status" in ch:
            body += bytes(ch["status"])
        data_off = pos + 8 + 42
        next_off = data_off + len(body)
        out += struct.pack("<II", next_off, data_off) + chan_header(ch) + body
        pos = next_off
    return out


def site_file(version=5, year=4, site_id=b"SITE1", location=b"Main St", serials=(b"123456",),
              program=(b"P1",), events=(b"E1",), history=(b"H1",), status=(b"S1",), pd=None,
              download_type=1, template_version=-1, logger_type=6, template=None, channels=(),
              signature=b"*Tavro*\0"):
    n_index = 9 if version == 4 else 10
    header_len = 16 + 4 * n_index
    blocks = []
    # The stored length counts the location's terminating NUL.
    loc = location + b"\0"
    blocks.append(site_id.ljust(9, b"\0")[:9] + struct.pack("<H", len(loc)) + loc)
    blocks.append(struct.pack("<H", len(serials)) + b"".join(s.ljust(12, b"\0")[:12] for s in serials))
    for lines in (program, events, history):
        blocks.append(text_block(lines))
    blocks.append(pd_block(pd))
    blocks.append(text_block(status))
    blocks.append(struct.pack("<HfHhH", 1, 5.1, download_type, template_version, logger_type))
    if version == 5:
        if template is None:
            blocks.append(b"")
        else:
            d, n = template
            blocks.append(struct.pack("<II", len(d), len(n)) + d + n)
    offsets = []
    pos = header_len
    for b in blocks:
        offsets.append(pos)
        pos += len(b)
    chan = chan_block(list(channels), pos)
    # index order: Chan, Site, Trace, Pgm, Evt, Hist, PD, Status, Garbage, Template
    index = [pos] + offsets[:8]
    if version == 5:
        index.append(offsets[8] if template is not None else -1)
    head = signature + struct.pack("<HHI", version, year, n_index) + struct.pack("<%di" % n_index, *index)
    return head + b"".join(blocks) + chan


class Block:
    """A zero-filled program block with fields set at their offsets."""

    def __init__(self, size):
        self.b = bytearray(size)

    def u16(self, off, *vals):
        for i, v in enumerate(vals):
            struct.pack_into("<H", self.b, off + 2 * i, v & 0xFFFF)

    def i32(self, off, v):
        struct.pack_into("<i", self.b, off, v)

    def f32(self, off, *vals):
        for i, v in enumerate(vals):
            struct.pack_into("<f", self.b, off + 4 * i, v)

    def chars(self, off, text):
        self.b[off:off + len(text)] = text

    def bytes(self):
        return bytes(self.b)


def template_blocks(revision, n_len):
    d = Block(114)
    d.u16(0, *[15] * 6 + [5] * 6)
    d.u16(24, *[1, 1, 0, 1] + [0] * 8)
    d.u16(48, *range(12))
    d.u16(72, 1, 0, 1, 16, 9)
    n = Block(2910)
    n.u16(0, 0xFFFF)
    n.i32(2, 70000)
    n.u16(6, 0xFFFF if revision == 3 else 1)
    for k in range(6):
        n.f32(8 + 6 * k, 0.5 * (k + 1))
        n.u16(12 + 6 * k, 9)
    n.u16(44, 9, 16, 3)
    for r in range(3):
        n.f32(50 + 4 * r, r * 0.5)
        n.f32(450 + 4 * r, r * 1.25)
    n.u16(850, 1)
    n.f32(852, 1.5, 0.1)
    n.u16(860, 2, 1, 60, 0)
    n.f32(868, 6.0)
    n.u16(872, 7)
    for r in range(11):
        n.u16(874 + 10 * r, r, 1, 2, 3, 4)
    for k in range(30):
        n.u16(984 + 2 * k, k % 23)
        n.u16(1044 + 2 * k, k % 3)
        n.f32(1104 + 4 * k, k * 1.5)
        n.f32(1224 + 4 * k, 0.25)
        n.u16(1344 + 2 * k, 0x21 if k == 0 else 0)
        n.b[1404 + 2 * k] = k % 24
        n.b[1405 + 2 * k] = 30
    n.u16(1464, 1, 2)
    n.f32(1468, 0.5, 12.0)
    n.u16(1478, 1, 0, 4, 0, 1, 9600)
    n.chars(1490, b"555-0100")
    n.u16(1507, 1, 2, 2400, 0)
    n.chars(1515, b"12345678901234567")  # full width, no NUL
    n.chars(1532, b"a,b")
    n.u16(1583, 1, 0, 1)
    n.i32(1589, -250)
    n.u16(1593, 3, 16)
    n.i32(1597, 1000)
    n.chars(1601, b"4711")
    n.i32(1605, 42)
    n.chars(1609, b"River <East> & \xe4ngen")
    if revision >= 2:
        d.b[82:86] = b"12\x003"
        d.b[86:90] = b"345\x00"
        d.u16(90, 5, 10, 15, 30)
        d.u16(98, 1, 0, 1, 0)
        d.u16(106, 16, 9, 9, 16)
        n.u16(1640, 1, 2)
        n.f32(1644, 1.0, 2.0)
        n.f32(1652, 0.05, 0.06)
        n.f32(1660, 7.0, 8.0)
        n.u16(1668, 9, 10)
    if revision == 3:
        n.u16(1672, 3)
        n.f32(1674, 10.0, 20.0, 30.0, 30.5, 40.5, 50.5, 60.5)
        n.u16(1702, 16, 1)
        for r in range(9):
            n.u16(1706 + 2 * r, r % 2)
            n.f32(1724 + 4 * r, r * 0.5)
            n.u16(1760 + 2 * r, 9)
            n.f32(1778 + 4 * r, r * 100.0)
            n.u16(1814 + 2 * r, 4)
            n.f32(1832 + 4 * r, 12.0)
            n.u16(1868 + 2 * r, 9)
        for k in range(12):
            n.chars(1886 + 30 * k, b"Display %d" % k)
        for k in range(4):
            n.chars(2246 + 30 * k, b"Extra %d" % k)
        for k in range(16):
            n.u16(2366 + 2 * k, 1)
            n.u16(2398 + 2 * k, k % 2)
            n.chars(2430 + 30 * k, b"Input %d" % k)
    d_len = 82 if revision == 1 else 114
    return d.bytes()[:d_len], n.bytes()[:n_len]


def level_channel(start, end, values, **kw):
    ch = {"type": 4, "interval": 15, "units": 9, "start": start, "end": end, "values": values}
    ch.update(kw)
    return ch


def fixtures():
    pd_v = {"type": 1, "args": [90.0, 0, 0, 0, 0, 0], "flow_units": 16, "hi_on": 1, "hi": 2.5, "lo_on": 0,
            "lo": 0.0, "conv_in": 12.0, "conv_fps": 1.0}
    pd_table = {"type": 17, "args": [0] * 6, "head_units": 9, "flow_units": 16, "hi_on": 0, "hi": 0.0,
                "lo_on": 1, "lo": 0.125, "conv_in": 1.0, "conv_fps": 3.28084}
    pd_av = dict(pd_table, type=21)
    values = [12.5, 0.0001, 1e-05, 123456789.0, -3.25]
    ch_level = level_channel((1, 31, 4, 23, 50), (2, 1, 4, 0, 50), values, hi_on=1, hi=4.5)
    ch_flow = {"type": 12, "interval": 15, "units": 16, "start": (1, 31, 4, 23, 50), "end": (2, 1, 4, 0, 50),
               "values": [1.0, 2.0, 3.0, 4.0, 5.0], "status": [0, 1, 0, 0, 1], "lo_on": 1, "lo": 0.5}
    # recorded end 02/01/2004 00:20 although five points at 15 minutes end at 00:50
    ch_short = level_channel((1, 31, 4, 23, 50), (2, 1, 4, 0, 20), [7.0, 8.0, 9.0, 10.0, 11.0])
    ch_short["type"] = 2
    ch_short["units"] = 52
    loc = b'Bridge "North", A&B <\xe4>'
    common = dict(location=loc, serials=(b"1234-5678", b'S"2'),
                  program=(b"PROGRAM REV 5", b"", b"  Flow, meter  "), events=(b"01/31/04 23:40 POWER ON",),
                  history=(b"Bottle 1, 08:00",), status=(b"Battery: 12.6V", b"Memory <ok> & good"))
    files = {}
    files["v4.123"] = site_file(version=4, pd=pd_v, download_type=1, logger_type=4,
                                channels=(ch_level, ch_flow, ch_short), **common)
    files["v5t1.123"] = site_file(version=5, year=99, pd=pd_table, download_type=2, template_version=1,
                                  template=template_blocks(1, 1640), channels=(ch_level,), **common)
    files["v5t2.123"] = site_file(version=5, year=150, pd=None, download_type=0, template_version=2,
                                  template=template_blocks(2, 1666), channels=(ch_flow,), **common)
    files["v5t3.123"] = site_file(version=5, year=9, site_id=b"S,3", pd=pd_av, download_type=7,
                                  template_version=3, template=template_blocks(3, 2862),
                                  channels=(ch_level, ch_flow), **common)
    # across the spring change of 2004 in North America (04/04/2004 02:00)
    dst = level_channel((4, 4, 4, 1, 0), (4, 4, 4, 2, 30), [1.0, 2.0, 3.0, 4.0, 5.0, 6.0], interval=30)
    files["dst.123"] = site_file(version=4, channels=(dst,))
    # one channel at 5 minutes, one at 15: no FlowLink export
    a = level_channel((1, 31, 4, 23, 50), (1, 31, 4, 23, 55), [1.0, 2.0], interval=5)
    b = level_channel((1, 31, 4, 23, 50), (2, 1, 4, 0, 5), [3.0, 4.0], interval=15)
    files["differ.123"] = site_file(version=4, channels=(a, b))
    # Site entry beyond Trace: the 16-bit location length still matches the index
    files["wrap.123"] = wrapped_site_file()
    return files


def wrapped_site_file():
    # Blocks: Trace, Site (with a long location), Pgm, Evt, Hist, PD, Status, Garbage, Chan.
    n_index = 9
    pos = 16 + 4 * n_index
    trace = struct.pack("<H", 1) + b"777".ljust(12, b"\0")
    trace_off = pos
    site_off = trace_off + len(trace)
    loc_len = (trace_off - site_off - 11) & 0xFFFF
    site = b"WRAP".ljust(9, b"\0") + struct.pack("<H", loc_len) + b"L" * (loc_len - 1) + b"\0"
    blocks = [trace, site, text_block((b"P",)), text_block((b"E",)), text_block((b"H",)),
              struct.pack("<h", -1), text_block((b"S",)), struct.pack("<HfHhH", 1, 5.1, 1, -1, 4)]
    offs = []
    p = pos
    for b in blocks:
        offs.append(p)
        p += len(b)
    chan = chan_block([level_channel((1, 1, 5, 0, 0), (1, 1, 5, 0, 15), [1.0, 2.0])], p)
    index = [p, offs[1], offs[0]] + offs[2:]
    head = b"*Tavro*\0" + struct.pack("<HHI", 4, 5, n_index) + struct.pack("<9i", *index)
    return head + b"".join(blocks) + chan


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in fixtures().items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
