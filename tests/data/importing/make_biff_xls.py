#!/usr/bin/python3
# Makes the .xls fixtures that need records xlwt does not write: formula cells with
# their stored results, TRUE/FALSE cells, a second sheet marked active, a sheet 256
# columns wide. Plain Python, a BIFF8 workbook stream in an OLE2 container.
#   formulas.xls  sheet "数据" (first, not active) and "公式" (active): a header row,
#                 formulas giving a number, a text, TRUE, an error and "", a plain FALSE.
#   wide.xls      one sheet, 256 columns: header c1..c256, one row 1..256.
#   bomb.xls      a few KB that declare 65536 x 256 cells (two cells at opposite corners):
#                 FreeXL sets aside memory for every declared cell.
#   dates.xls, dates1904.xls
#                 formulas whose cells have date, date-time, time and custom date formats
#                 and one with General, beside a plain number with a date format; the
#                 second workbook counts its days from 1904.
import struct


def rec(kind, body=b""):
    return struct.pack("<HH", kind, len(body)) + body


def text16(s):
    # BIFF8 unicode string with a 16-bit length: always stored as UTF-16.
    return struct.pack("<HB", len(s), 1) + s.encode("utf-16-le")


def text8(s):
    # BIFF8 unicode string with an 8-bit length (sheet names).
    return struct.pack("<BB", len(s), 1) + s.encode("utf-16-le")


def bof(kind):
    return rec(0x0809, struct.pack("<HHHHII", 0x0600, kind, 0x0DBB, 0x07CC, 0, 0x06))


def number(r, c, v, xf=15):
    return rec(0x0203, struct.pack("<HHHd", r, c, xf, v))


def label(r, c, s):
    return rec(0x0204, struct.pack("<HHH", r, c, 15) + text16(s))


def boolerr(r, c, value, error=False):
    return rec(0x0205, struct.pack("<HHHBB", r, c, 15, value, 1 if error else 0))


def formula(r, c, result, xf=15):
    # `result`: a float, or ("text", s), ("bool", b), ("error", code), ("empty",).
    tokens = bytes([0x1E]) + struct.pack("<H", 1)  # ptgInt 1: the stored result is what counts
    if isinstance(result, float):
        value = struct.pack("<d", result)
    else:
        kind = {"text": 0, "bool": 1, "error": 2, "empty": 3}[result[0]]
        arg = int(result[1]) if kind in (1, 2) else 0
        value = bytes([kind, 0, arg, 0, 0, 0, 0xFF, 0xFF])
    out = rec(0x0006, struct.pack("<HHH", r, c, xf) + value + struct.pack("<HIH", 0, 0, len(tokens)) + tokens)
    if not isinstance(result, float) and result[0] == "text":
        out += rec(0x0207, text16(result[1]))
    return out


def xfs(cell_formats=()):
    # 15 style XFs and one cell XF, all with the General format, then one cell XF (16, 17,
    # ...) for each number format given.
    body = struct.pack("<HHHBBBBIIH", 0, 0, 0xFFF5, 0x20, 0, 0, 0, 0, 0, 0x20C0)
    out = b"".join(rec(0x00E0, body) for _ in range(15))
    for f in (0,) + tuple(cell_formats):
        out += rec(0x00E0, struct.pack("<HHHBBBBIIH", 0, f, 0x0001, 0x20, 0, 0, 0, 0, 0, 0x20C0))
    return out


def font():
    return rec(0x0031, struct.pack("<HHHHHBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) + text8("Arial"))


def sheet_stream(cells, rows, cols):
    return (bof(0x0010) + rec(0x0200, struct.pack("<IIHHH", 0, rows, 0, cols, 0))
            + b"".join(cells) + rec(0x000A))


def workbook(sheets, active=0, formats=(), cell_formats=(), date1904=False):
    """sheets: list of (name, cells, rows, cols); formats: (number, code) of the workbook's
    own number formats; cell_formats: the number formats of cell XFs 16, 17, ..."""
    streams = [sheet_stream(c, r, n) for _, c, r, n in sheets]

    def globals_(offsets):
        g = bof(0x0005) + rec(0x0042, struct.pack("<H", 1200))
        g += rec(0x003D, struct.pack("<HHHHHHHHH", 0, 0, 0x4000, 0x2000, 0x38, active, 0, 1, 0x258))
        g += rec(0x0022, struct.pack("<H", 1 if date1904 else 0)) + font()
        g += b"".join(rec(0x041E, struct.pack("<H", n) + text16(code)) for n, code in formats)
        g += xfs(cell_formats)
        for (name, _, _, _), off in zip(sheets, offsets):
            g += rec(0x0085, struct.pack("<IBB", off, 0, 0) + text8(name))
        return g + rec(0x00FC, struct.pack("<II", 0, 0)) + rec(0x000A)

    size = len(globals_([0] * len(sheets)))
    offsets = []
    for s in streams:
        offsets.append(size)
        size += len(s)
    return globals_(offsets) + b"".join(streams)


def ole2(stream, name="Workbook"):
    # One stream of at least 4096 bytes (so no mini stream), 512-byte sectors.
    stream += b"\0" * max(0, 4096 - len(stream))
    data_sectors = (len(stream) + 511) // 512
    fat_sectors = 1
    while (fat_sectors + 1 + data_sectors) > fat_sectors * 128:
        fat_sectors += 1
    fat = [0xFFFFFFFD] * fat_sectors + [0xFFFFFFFE]  # FAT sectors, the directory
    first = len(fat)
    for i in range(data_sectors):
        fat.append(first + i + 1 if i + 1 < data_sectors else 0xFFFFFFFE)
    fat += [0xFFFFFFFF] * (fat_sectors * 128 - len(fat))
    difat = list(range(fat_sectors)) + [0xFFFFFFFF] * (109 - fat_sectors)
    header = (bytes.fromhex("D0CF11E0A1B11AE1") + b"\0" * 16
              + struct.pack("<HHHHHH", 0x3E, 3, 0xFFFE, 9, 6, 0) + b"\0" * 4
              + struct.pack("<IIIIIIIII", 0, fat_sectors, fat_sectors, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0)
              + struct.pack("<109I", *difat))

    def entry(n, kind, left, right, child, start, size):
        raw = n.encode("utf-16-le") + b"\0\0"
        return (raw.ljust(64, b"\0") + struct.pack("<HBBIII", len(raw), kind, 1, left, right, child)
                + b"\0" * 36 + struct.pack("<III", start, size, 0))

    none = 0xFFFFFFFF
    directory = (entry("Root Entry", 5, none, none, 1, 0xFFFFFFFE, 0)
                 + entry(name, 2, none, none, none, first, len(stream)))
    directory = directory.ljust(512, b"\0")
    return (header + struct.pack("<%dI" % len(fat), *fat) + directory
            + stream.ljust(data_sectors * 512, b"\0"))


def formulas():
    data = [label(0, 0, "不读")]
    cells = [label(0, c, n) for c, n in enumerate(["数量", "单价", "金额", "说明", "真假", "错误", "空", "逻辑"])]
    cells += [number(1, 0, 3), number(1, 1, 2.5), formula(1, 2, 7.5), formula(1, 3, ("text", "三件")),
              formula(1, 4, ("bool", 1)), formula(1, 5, ("error", 7)), formula(1, 6, ("empty",)),
              boolerr(1, 7, 0)]
    cells += [formula(2, 0, 4.0), formula(2, 1, ("bool", 0)), boolerr(2, 7, 1), boolerr(2, 6, 0x2A, True)]
    return workbook([("数据", data, 1, 1), ("公式", cells, 3, 8)], active=1)


def dates(date1904):
    day = 36811.0  # 2000-10-12, or 2004-10-13 counted from 1904
    noon = (12 * 3600 + 29 * 60 + 10) / 86400.0
    # XF 16: built-in 14 (a date), 17: 22 (date and time), 18: 21 (a time), 19: custom 164.
    cells = [label(0, c, n) for c, n in enumerate(["日期", "时刻", "时间", "自定", "数", "原样"])]
    cells += [formula(1, 0, day, 16), formula(1, 1, day + noon, 17), formula(1, 2, noon, 18),
              formula(1, 3, day, 19), formula(1, 4, 7.5), number(1, 5, day, 16)]
    return workbook([("日期", cells, 2, 6)], formats=[(164, "yyyy\"年\"m\"月\"d\"日\"")],
                    cell_formats=(14, 22, 21, 164), date1904=date1904)


def wide():
    cells = [label(0, c, "c%d" % (c + 1)) for c in range(256)]
    cells += [number(1, c, c + 1) for c in range(256)]
    return workbook([("宽", cells, 2, 256)])


def bomb():
    return workbook([("大", [label(0, 0, "名"), number(65535, 255, 1)], 65536, 256)])


if __name__ == "__main__":
    open("bomb.xls", "wb").write(ole2(bomb()))
    open("formulas.xls", "wb").write(ole2(formulas()))
    open("wide.xls", "wb").write(ole2(wide()))
    open("dates.xls", "wb").write(ole2(dates(False)))
    open("dates1904.xls", "wb").write(ole2(dates(True)))
