#!/usr/bin/env python3
"""Builds site data files straight from the format tables, independently of the C++
writer, plus one-field corruptions of them. usage: sitefixture.py OUTDIR"""
import os
import struct
import sys

SIG = b"*Tavro*\0"


def text_block(text):
    b = text.encode("cp1252") + b"\0"
    return struct.pack("<I", len(b)) + b


def device_block(dev):
    if dev is None:
        return struct.pack("<h", -1)
    b = struct.pack("<h", dev["type"]) + struct.pack("<6f", *dev["params"])
    if dev["type"] in (17, 21):
        pairs = dev["table"] + [(0.0, 0.0)] * (100 - len(dev["table"]))
        for h, f in pairs:
            b += struct.pack("<ff", h, f)
        b += struct.pack("<HH", dev["head_units"], dev["flow_units_table"])
    b += struct.pack("<HHfHfff", dev["flow_units"], dev["hi_on"], dev["hi"], dev["lo_on"], dev["lo"],
                     dev["level_conv"], dev["vel_conv"])
    return b


def channel_record(pos, ch, last):
    n = len(ch["values"])
    status = ch.get("status")
    count = n | (0x80000000 if status is not None else 0)
    data_off = pos + 50
    end = data_off + 4 * n + (n if status is not None else 0)
    hdr = struct.pack("<IIHIHH", end, data_off, ch["type"], count, ch["interval"], ch["units"])
    hdr += struct.pack("<5H", *ch["start"]) + struct.pack("<5H", *ch["end"])
    hdr += struct.pack("<HfHf", ch.get("hi_on", 0), ch.get("hi", 0.0), ch.get("lo_on", 0), ch.get("lo", 0.0))
    assert len(hdr) == 50
    body = struct.pack("<%df" % n, *ch["values"])
    if status is not None:
        body += bytes(status)
    return hdr + body


def build(version=5, year=3, site_id="\u00c5sen 12", location="Norra \u00e5n", serials=("ABC12345678",),
          program="PGM: line1\r\nline2\r\n", events="EVENTS:\r\nE1\r\n", history="SAMP:\r\n",
          status="CURR: ok\r\n", device=None, software=(4, 5.8, 1, -1, 3), template=None,
          channels=()):
    count = 10 if version == 5 else 9
    out = bytearray(SIG + struct.pack("<HHI", version, year, count) + b"\0" * (4 * count))
    idx = {}

    def put(name, data):
        idx[name] = len(out)
        out.extend(data)

    loc = location.encode("cp1252") + b"\0"
    put("site", site_id.encode("cp1252").ljust(9, b"\0")[:9] + struct.pack("<H", len(loc)) + loc)
    tr = struct.pack("<H", len(serials))
    for s in serials:
        tr += s.encode("cp1252").ljust(12, b"\0")[:12]
    put("trace", tr)
    put("pgm", text_block(program))
    put("evt", text_block(events))
    put("hist", text_block(history))
    put("pd", device_block(device))
    put("status", text_block(status))
    put("garbage", struct.pack("<HfHhH", *software))
    if template is not None:
        put("template", template)
    chan_pos = len(out)
    chan = bytearray(struct.pack("<H", len(channels)))
    for i, ch in enumerate(channels):
        chan += channel_record(chan_pos + len(chan), ch, i == len(channels) - 1)
    put("chan", bytes(chan))
    order = ["chan", "site", "trace", "pgm", "evt", "hist", "pd", "status", "garbage", "template"][:count]
    for i, name in enumerate(order):
        struct.pack_into("<i", out, 16 + 4 * i, idx.get(name, -1))
    return out, idx


def template_v2(instrument=False):
    d1 = bytes(82)
    d2 = bytes(32)
    nd1 = bytearray(1640)
    struct.pack_into("<H", nd1, 1404, 0x1234)  # an alarm time, carried unchecked
    nd2 = bytes(4) + bytes(range(1, 25)) + bytes(4)  # the velocity values only; the checked fields stay 0
    nd_size = 1666 if instrument else 1672
    return struct.pack("<II", 114, nd_size) + d1 + d2 + bytes(nd1) + nd2


TABLE_DEVICE = dict(type=17, params=[0.0] * 6, table=[(0.0, 0.0), (1.0, 2.0), (2.0, 5.0)], head_units=9,
                    flow_units_table=16, flow_units=16, hi_on=1, hi=5.0, lo_on=1, lo=1.0,
                    level_conv=12.0, vel_conv=1.0)
WEIR = dict(type=1, params=[90.0, 0, 0, 0, 0, 0], flow_units=25, hi_on=0, hi=0.0, lo_on=0, lo=0.0,
            level_conv=1.0, vel_conv=1.0)


def chan(type_=4, units=7, start=(1, 2, 3, 10, 0), end=(1, 2, 3, 10, 30), values=(1.0, 2.0, 3.0),
         interval=15, status=None):
    return dict(type=type_, units=units, start=start, end=end, values=list(values), interval=interval,
                status=status)


def golden():
    files = {}
    files["v5_full"] = build(device=TABLE_DEVICE, software=(4, 5.8, 1, 2, 3), template=template_v2(True),
                             channels=[chan(), chan(type_=12, units=16, values=(0.5, -1.25, 2.0),
                                                    status=[0, 1, 0])])[0]
    files["v4"] = build(version=4, device=WEIR, channels=[chan()])[0]
    files["zero_channels"] = build(device=WEIR, channels=[])[0]
    files["no_device"] = build(device=None, location="", channels=[chan()])[0]
    # What a whole-file save of the files above must give, byte for byte.
    files["v5_full_saved"] = build(device=TABLE_DEVICE, software=(4, 5.8, 1, 2, 3), template=template_v2(False),
                                   channels=[chan(), chan(type_=12, units=16, values=(0.5, -1.25, 2.0),
                                                          status=[0, 1, 0])])[0]
    files["v4_saved"] = build(version=5, device=WEIR, channels=[chan()])[0]
    return files


def template_corruptions():
    base, idx = build(device=TABLE_DEVICE, software=(4, 5.8, 1, 2, 3), template=template_v2(True),
                      channels=[chan()])
    t = idx["template"]
    out = []
    b = bytearray(base)
    struct.pack_into("<h", b, idx["garbage"] + 8, 1)  # the record says version 1, the block holds 114
    out.append(("template_dsize", bytes(b)))
    b = bytearray(base)
    struct.pack_into("<H", b, t + 8 + 24 + 2, 2)  # an Enabled value of 2
    out.append(("template_enabled_2", bytes(b)))
    b = bytearray(base)
    struct.pack_into("<I", b, t + 4, 1000)
    out.append(("template_ndsize", bytes(b)))
    return out


def corruptions():
    """(name, bytes) pairs: one field changed in an otherwise good version-5 file."""
    base, idx = build(device=WEIR, channels=[chan(), chan(type_=1, units=41)])
    out = []

    def variant(name, fn):
        b = bytearray(base)
        fn(b)
        out.append((name, bytes(b)))

    def u16(off, v):
        return lambda b: struct.pack_into("<H", b, off, v)

    def i32(off, v):
        return lambda b: struct.pack_into("<i", b, off, v)

    c0 = idx["chan"] + 2
    c1 = c0 + 50 + 12
    variant("signature_case", lambda b: b.__setitem__(slice(0, 7), b"*tavro*"))
    variant("signature_no_nul", lambda b: b.__setitem__(7, ord("x")))
    variant("version_6", u16(8, 6))
    variant("version_4_count_10", u16(8, 4))
    variant("index_count_9", lambda b: struct.pack_into("<I", b, 12, 9))
    variant("index_negative", i32(16 + 4 * 3, -5))
    variant("index_order", i32(16 + 4 * 2, idx["pgm"] + 1))
    variant("site_loc_len", u16(idx["site"] + 9, 99))
    variant("chan_beyond_eof", i32(16, len(base) + 100))
    variant("channel_count_100", u16(idx["chan"], 100))
    variant("data_offset", i32(c0 + 4, 7))
    variant("next_offset", i32(c0, c0 + 3))
    variant("point_count_huge", lambda b: struct.pack_into("<I", b, c1 + 10, 0x7FFFFFFF))
    variant("text_length_huge", lambda b: struct.pack_into("<I", b, idx["pgm"], 0xFFFFFFF0))
    variant("year_92", u16(10, 92))
    variant("channel_type_24", u16(c1 + 8, 24))
    variant("unit_52", u16(c1 + 16, 52))
    variant("month_13", u16(c1 + 18, 13))
    variant("interval_0", u16(c1 + 14, 0))
    variant("end_before_start", u16(c1 + 28 + 6, 9))
    variant("count_over_span", u16(c1 + 28 + 8, 15))
    variant("serial_short", lambda b: b.__setitem__(idx["trace"] + 2 + 10, 0))
    variant("program_control_char", lambda b: b.__setitem__(idx["pgm"] + 6, 0xB0))
    variant("device_type_30", u16(idx["pd"], 30))
    variant("device_flow_units_0", u16(idx["pd"] + 26, 0))
    variant("truncated_in_channel", lambda b: b.__delitem__(slice(c1 + 60, len(b))))
    return out + template_corruptions()


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    for name, data in golden().items():
        with open(os.path.join(outdir, name + ".site"), "wb") as f:
            f.write(data)
    for name, data in corruptions():
        with open(os.path.join(outdir, "corrupt_" + name + ".site"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
