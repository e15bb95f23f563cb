#!/usr/bin/env python3
"""Writes the small hand-made archives of this folder, each showing one defect.

Run from this folder: python3 make_crafted.py. The archives are committed; this script only
documents how each was made.
"""
import struct
import zlib

DOS_TIME, DOS_DATE = 0x6000, 0x5A21  # 2025-01-01 12:00:00


def local(name, data, method=0, flag=0, crc=None, csize=None, usize=None, raw=None, system_name=None):
    comp = raw if raw is not None else (data if method == 0 else deflate(data))
    crc = zlib.crc32(data) if crc is None else crc
    csize = len(comp) if csize is None else csize
    usize = len(data) if usize is None else usize
    n = name if system_name is None else system_name
    hdr = struct.pack('<IHHHHHIIIHH', 0x04034B50, 20, flag, method, DOS_TIME, DOS_DATE, crc, csize, usize, len(n), 0)
    return hdr + n + comp, dict(name=n, method=method, flag=flag, crc=crc, csize=csize, usize=usize)


def central(e, offset, made_by=(3 << 8) | 20, ext_attr=0x81A40000):
    return struct.pack('<IHHHHHHIIIHHHHHII', 0x02014B50, made_by, 20, e['flag'], e['method'], DOS_TIME, DOS_DATE,
                       e['crc'], e['csize'], e['usize'], len(e['name']), 0, 0, 0, 0, ext_attr, offset) + e['name']


def end(count, cd_size, cd_offset, comment=b'', this_disk=0, cd_disk=0, entries=None, total=None):
    return struct.pack('<IHHHHIIH', 0x06054B50, this_disk, cd_disk, count if entries is None else entries,
                       count if total is None else total, cd_size, cd_offset, len(comment)) + comment


def deflate(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def archive(members, comment=b'', made_by=None, offsets=None, **end_kw):
    """members: list of (local bytes, entry). Returns the whole archive."""
    body, cd, pos = b'', b'', 0
    for i, (blob, e) in enumerate(members):
        off = pos if offsets is None else offsets[i]
        cd += central(e, off) if made_by is None else central(e, off, made_by=made_by)
        body += blob
        pos += len(blob)
    return body + cd + end(len(members), len(cd), len(body), comment, **end_kw)


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)


hello = b'hello, archive\n'
text = b''.join(b'line %d of a small text\n' % i for i in range(200))

# Two records that claim the same local header.
a = local(b'a.txt', hello)
b = local(b'b.txt', hello)
write('dup_offsets.zip', archive([a, b], offsets=[0, 0]))

# The end signature inside the archive comment, and then bytes after the archive.
comment = b'note: ' + struct.pack('<IHHHHIIH', 0x06054B50, 0, 0, 9, 9, 999, 999, 0) + b' end'
write('eocd_in_comment.zip', archive([local(b'a.txt', hello)], comment=comment))
write('trailing_bytes.zip', archive([local(b'a.txt', hello)]) + b'JUNK' * 8)

# Central directory cut short: the end record claims two entries but holds one record.
one = local(b'a.txt', hello)
cd1 = central(one[1], 0)
write('truncated_cd.zip', one[0] + cd1 + end(2, len(cd1), len(one[0])))
# Entries claimed with a directory size of 0.
write('entries_no_cd.zip', one[0] + end(1, 0, len(one[0])))
# Directory said to lie beyond the end record.
write('cd_beyond_end.zip', one[0] + cd1 + end(1, len(cd1), len(one[0]) + 4000))

# Local header sizes that differ from the central record.
blob, e = local(b'a.txt', hello)
bad_local = blob[:18] + struct.pack('<I', e['csize'] + 1) + blob[22:]
write('wrong_local_size.zip', archive([(bad_local, e)]))

# A deflate stream that ends before the stored size; a CRC that does not match the data.
short_stream = deflate(hello)
write('short_deflate.zip', archive([local(b'short.txt', hello + b'more', method=8, raw=short_stream,
                                          crc=zlib.crc32(hello + b'more'))]))
write('bad_crc.zip', archive([local(b'crc.txt', text, method=8, crc=zlib.crc32(text) ^ 1)]))
# A stream that yields more than its stored size.
write('longer_than_stored.zip', archive([local(b'long.txt', text, method=8, usize=100,
                                               crc=zlib.crc32(text[:100]))]))

# A tiny member claiming 3 GB.
write('huge_claim.zip', archive([local(b'huge.bin', b'x' * 64, method=8, usize=3 << 30)]))

# Names that climb out of a folder or name a drive.
names = [b'../up.txt', b'..\\evil.txt', b'C:\\Windows\\x.txt', b'/abs.txt', b'ok/../../twice.txt']
write('traversal.zip', archive([local(n, b'payload of ' + n + b'\n') for n in names]))

# An encrypted member whose data is shorter than the encryption header.
write('enc_short.zip', archive([local(b'e.txt', b'abc', flag=1, raw=b'12345', csize=5)]))

# Zip64 end records: entry count and offset saturated.
z64body, z64e = local(b'a.txt', hello)
z64cd = central(z64e, 0)
z64end64 = struct.pack('<IQHHIIQQQQ', 0x06064B50, 44, 45, 45, 0, 0, 1, 1, len(z64cd), len(z64body))
z64loc = struct.pack('<IIQI', 0x07064B50, 0, len(z64body) + len(z64cd), 1)
write('zip64.zip', z64body + z64cd + z64end64 + z64loc +
      struct.pack('<IHHHHIIH', 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0))

# Data descriptors: without a signature (correct), and one that disagrees with the record.
def with_descriptor(name, data, signature, crc_in_descriptor=None):
    comp = deflate(data)
    crc = zlib.crc32(data)
    hdr = struct.pack('<IHHHHHIIIHH', 0x04034B50, 20, 8, 8, DOS_TIME, DOS_DATE, 0, 0, 0, len(name), 0)
    dd = (struct.pack('<I', 0x08074B50) if signature else b'') + struct.pack(
        '<III', crc if crc_in_descriptor is None else crc_in_descriptor, len(comp), len(data))
    return hdr + name + comp + dd, dict(name=name, method=8, flag=8, crc=crc, csize=len(comp), usize=len(data))
write('descriptor_nosig.zip', archive([with_descriptor(b'd.txt', text, False)]))
write('descriptor_mismatch.zip', archive([with_descriptor(b'd.txt', text, True, crc_in_descriptor=1234)]))

# A name made on MS-DOS in code page 437 (0x81 is u with diaeresis there).
write('dos_name.zip', archive([local(b'Gr\x81n.txt', hello, system_name=None)], made_by=(0 << 8) | 20))

# Two members whose names differ only in case: a third spelling finds the later one.
write('dup_names.zip', archive([local(b'same.txt', b'first\n'), local(b'SAME.txt', b'second\n')]))


# Traditional zip encryption, for the member below.
def _crc_byte(crc, b):
    return zlib.crc32(bytes([b]), crc ^ 0xFFFFFFFF) ^ 0xFFFFFFFF


class ZipCrypto:
    def __init__(self, password):
        self.k = [0x12345678, 0x23456789, 0x34567890]
        for c in password:
            self.update(c)

    def update(self, c):
        k = self.k
        k[0] = _crc_byte(k[0], c)
        k[1] = ((k[1] + (k[0] & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        k[2] = _crc_byte(k[2], k[1] >> 24)

    def byte(self):
        t = (self.k[2] | 2) & 0xFFFF
        return ((t * (t ^ 1)) >> 8) & 0xFF

    def encrypt(self, data):
        out = bytearray()
        for p in data:
            out.append(p ^ self.byte())
            self.update(p)
        return bytes(out)

    def decrypt(self, data):
        out = bytearray()
        for c in data:
            p = c ^ self.byte()
            self.update(p)
            out.append(p)
        return bytes(out)


# A stored member encrypted with "secret" whose header also passes the one-byte check of the
# wrong password "pw": the first of the fixed header fillers that does.
secret = b'only the right password reads this\n'
for filler in range(256 * 256):
    head = bytes([(filler + i * 37) & 0xFF for i in range(11)]) + bytes([zlib.crc32(secret) >> 24])
    raw = ZipCrypto(b'secret').encrypt(head + secret)
    if ZipCrypto(b'pw').decrypt(raw[:12])[11] == head[11]:
        break
write('enc_check_passes.zip', archive([local(b's.txt', secret, flag=1, raw=raw, crc=zlib.crc32(secret),
                                            usize=len(secret))]))
