// The GIF codec: LZW decoding with interlace, extensions, frames with disposal and tiled
// true-colour pictures; encoding with run-length, LZW or uncompressed codes and a tile mosaic.
#include "image/raster_gif.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// LZW limits of the format: codes at most 12 bits wide, so a table of 4096 slots.
constexpr int LZW_MAX_BITS = 12;
constexpr unsigned LZW_TABLE_SIZE = 1u << LZW_MAX_BITS;
constexpr unsigned LZW_LAST_SLOT = LZW_TABLE_SIZE - 1;

uint16_t le16(const BYTE* p) { return uint16_t(p[0] | (p[1] << 8)); }

// The most pixels `bytes` bytes of LZW data can stand for, so that a picture is allocated only
// when its data could fill it. The i-th code after a clear stands for at most i pixels (each
// new string is one longer than the last) and none for more than the decoder's longest string;
// codes start at three bits and widen as the table grows, as the decoder reads them.
uint64_t lzw_pixel_capacity(uint64_t bytes)
{
    const uint64_t longest = LZW_TABLE_SIZE + 1;  // the decoder's string stack
    const unsigned min_code_size = 2;          // two-bit pixels: the narrowest codes
    uint64_t bits = bytes * 8, pixels = 0, i = 0;
    unsigned size = min_code_size + 1, next = (1u << min_code_size) + 2, top = 1u << size;
    while (bits >= size) {
        if (next >= LZW_TABLE_SIZE) return pixels + bits / size * longest;  // a full table: codes stay widest
        bits -= size;
        pixels += std::min(++i, longest);
        if (i > 1 && ++next >= top && size < LZW_MAX_BITS) {
            ++size;
            top <<= 1;
        }
    }
    return pixels;
}

void put16(std::vector<BYTE>& o, unsigned v)
{
    o.push_back(BYTE(v));
    o.push_back(BYTE(v >> 8));
}

// Skips data sub-blocks up to their zero length; false when the data ends first.
bool skip_blocks(const BYTE*& p, const BYTE* end)
{
    while (p < end) {
        unsigned n = *p++;
        if (n == 0) return true;
        if (size_t(end - p) < n) {
            p = end;
            return false;
        }
        p += n;
    }
    return false;
}

// Writes codes as a GIF decoder reads them: it tracks the decoder's next table slot and code
// width, so that every encoder only has to choose codes.
class CodeWriter {
public:
    CodeWriter(std::vector<BYTE>& out, int init_width) : m_out(out), m_init(init_width)
    {
        m_clear = 1u << (init_width - 1);
        Reset();
    }
    unsigned clear_code() const { return m_clear; }
    unsigned end_code() const { return m_clear + 1; }
    unsigned next_slot() const { return m_next; }
    bool just_cleared() const { return m_first; }

    void Send(unsigned code)
    {
        m_acc |= uint64_t(code) << m_bits;
        m_bits += m_width;
        while (m_bits >= 8) {
            Byte(BYTE(m_acc));
            m_acc >>= 8;
            m_bits -= 8;
        }
        // The decoder adds a table entry for every code but the first after a clear, and widens
        // its codes when the next slot reaches 2^width.
        if (!m_first) {
            if (m_next < LZW_TABLE_SIZE) ++m_next;
            if (m_next >= (1u << m_width) && m_width < LZW_MAX_BITS) ++m_width;
        }
        m_first = false;
    }
    void Clear()
    {
        Send(m_clear);
        Reset();
    }
    void Finish()
    {
        Send(end_code());
        if (m_bits > 0) Byte(BYTE(m_acc));
        m_acc = 0;
        m_bits = 0;
        if (m_n) {
            m_out.push_back(BYTE(m_n));
            m_out.insert(m_out.end(), m_block, m_block + m_n);
            m_n = 0;
        }
        m_out.push_back(0);
    }

private:
    void Reset()
    {
        m_width = m_init;
        m_next = m_clear + 2;
        m_first = true;
    }
    void Byte(BYTE b)
    {
        m_block[m_n++] = b;
        if (m_n == 255) {
            m_out.push_back(255);
            m_out.insert(m_out.end(), m_block, m_block + 255);
            m_n = 0;
        }
    }
    std::vector<BYTE>& m_out;
    int m_init;
    int m_width = 0;
    unsigned m_clear = 0;
    unsigned m_next = 0;
    bool m_first = true;
    uint64_t m_acc = 0;
    int m_bits = 0;
    BYTE m_block[255];
    int m_n = 0;
};

// The highest slot the run-length encoder lets the decoder's table reach before a clear.
constexpr unsigned RUN_SLOT_LIMIT = LZW_LAST_SLOT - 2;

// Every pixel as its own code.
void encode_plain(CodeWriter& w, const BYTE* px, size_t n)
{
    w.Clear();
    for (size_t i = 0; i < n; ++i) {
        if (w.next_slot() >= LZW_LAST_SLOT) w.Clear();
        w.Send(px[i]);
    }
}

// LZW with a 5003-slot open-addressing hash of (pixel, prefix code) pairs.
void encode_lzw(CodeWriter& w, const BYTE* px, size_t n)
{
    constexpr int HASH = 5003;
    std::unique_ptr<int32_t[]> htab(new int32_t[HASH]);
    std::unique_ptr<uint16_t[]> ctab(new uint16_t[HASH]);
    std::fill(htab.get(), htab.get() + HASH, -1);
    const unsigned base = w.clear_code() + 2;
    unsigned free_ent = base;
    w.Clear();
    if (n == 0) return;
    unsigned ent = px[0];
    for (size_t i = 1; i < n; ++i) {
        unsigned c = px[i];
        int32_t fcode = int32_t((c << LZW_MAX_BITS) + ent);
        int slot = int((c << 4) ^ ent);
        if (htab[slot] == fcode) {
            ent = ctab[slot];
            continue;
        }
        if (htab[slot] >= 0) {
            int disp = slot == 0 ? 1 : HASH - slot;
            bool hit = false;
            for (;;) {
                slot -= disp;
                if (slot < 0) slot += HASH;
                if (htab[slot] == fcode) {
                    hit = true;
                    break;
                }
                if (htab[slot] < 0) break;
            }
            if (hit) {
                ent = ctab[slot];
                continue;
            }
        }
        w.Send(ent);
        ent = c;
        if (free_ent < LZW_TABLE_SIZE) {
            ctab[slot] = uint16_t(free_ent++);
            htab[slot] = fcode;
        } else {
            std::fill(htab.get(), htab.get() + HASH, -1);
            free_ent = base;
            w.Clear();
        }
    }
    w.Send(ent);
}

// Run-length codes: after a clear, a pixel followed by the codes of the next free slots makes
// the decoder's table hold runs of 2, 3, 4, ... of that pixel; later runs of the same pixel
// are sent as repeats of the longest one.
class RunEncoder {
public:
    explicit RunEncoder(CodeWriter& w) : m_w(w), m_base(w.clear_code() + 2) {}
    void Run(unsigned p, size_t n)
    {
        while (n > 0) {
            if (m_w.next_slot() >= RUN_SLOT_LIMIT) {
                m_w.Clear();
                m_run = 0;
                m_building = false;
            }
            if (m_building && m_pixel == p) {
                size_t piece = std::min<size_t>(n, m_run + 1);
                Piece(p, piece);
                if (piece == m_run + 1) ++m_run;
                else m_building = false;
                n -= piece;
                continue;
            }
            m_building = false;
            if (m_pixel == p && m_run >= 2) {
                size_t piece = std::min<size_t>(n, m_run);
                Piece(p, piece);
                n -= piece;
                continue;
            }
            if (1 + Triangle(n) < n) {
                if (!m_w.just_cleared()) m_w.Clear();
                m_pixel = p;
                m_run = 1;
                m_building = true;
                m_w.Send(p);
                --n;
                continue;
            }
            for (; n > 0; --n) {
                if (m_w.next_slot() >= RUN_SLOT_LIMIT) {
                    m_w.Clear();
                    m_run = 0;
                }
                m_w.Send(p);
            }
        }
    }

private:
    void Piece(unsigned p, size_t k) { m_w.Send(k == 1 ? p : unsigned(m_base + k - 2)); }
    // Codes needed to send n pixels as pieces 1, 2, 3, ...
    static size_t Triangle(size_t n)
    {
        size_t k = 0, sum = 0;
        while (sum < n) sum += ++k;
        return k;
    }
    CodeWriter& m_w;
    unsigned m_base;
    unsigned m_pixel = 0x10000;
    size_t m_run = 0;
    bool m_building = false;
};

void encode_runs(CodeWriter& w, const BYTE* px, size_t n)
{
    w.Clear();
    RunEncoder r(w);
    size_t i = 0;
    while (i < n) {
        size_t j = i + 1;
        while (j < n && px[j] == px[i]) ++j;
        r.Run(px[i], j - i);
        i = j;
    }
}

}  // namespace

struct CRasterImageGIF::Frame {
    long left, top, width, height;
    bool interlaced;
    int ncolors;  // 0: no table
    RGBQUAD pal[256];
};

void CRasterImageGIF::SetComment(const char* text)
{
    strncpy(m_comment, text ? text : "", sizeof(m_comment) - 1);
    m_comment[sizeof(m_comment) - 1] = 0;
}

bool CRasterImageGIF::ReadExtension(const BYTE*& p, const BYTE* end, const char*& why)
{
    why = "GIF file truncated in an extension";
    if (p >= end) return false;
    BYTE label = *p++;
    if (label == 0xF9) {
        if (p >= end) return false;
        unsigned n = *p++;
        if (n != 4) {
            why = "GIF graphic control extension of a wrong size";
            return false;
        }
        if (end - p < 4) return false;
        memcpy(m_gce, p, 4);
        p += 4;
        if (m_gce[0] & 1) info.nBkgndIndex = m_gce[3];
        info.dwFrameDelay = le16(m_gce + 1);
        m_disposal = (m_gce[0] >> 2) & 7;
    } else if (label == 0xFE) {
        if (p >= end) return false;
        unsigned n = *p;
        if (size_t(end - p - 1) < n) return false;
        memcpy(m_comment, p + 1, n);
        m_comment[n] = 0;
        p += 1 + n;
    } else if (label == 0xFF) {
        if (p < end && *p != 11) {
            why = "GIF application extension of a wrong size";
            return false;
        }
        if (p >= end || end - p < 12) return false;
        p += 12;
        if (p >= end) return false;
        unsigned n = *p;
        if (size_t(end - p - 1) < n) return false;
        if (n > 2) m_loops = le16(p + 2);
        p += 1 + n;
    }
    return skip_blocks(p, end);
}

void CRasterImageGIF::DecodeLZW(const BYTE*& p, const BYTE* end, long width, long height,
                                void (*row)(void*, const BYTE*), void* ctx)
{
    std::vector<BYTE> line(size_t(width), 0);
    size_t pos = 0;
    long rows = 0;
    auto emit = [&](BYTE v) {
        if (rows >= height) return;
        line[pos++] = v;
        if (pos == line.size()) {
            row(ctx, line.data());
            pos = 0;
            ++rows;
        }
    };
    struct Flush {
        std::vector<BYTE>& line;
        size_t& pos;
        long& rows;
        long height;
        void (*row)(void*, const BYTE*);
        void* ctx;
        ~Flush()
        {
            if (pos > 0 && rows < height) {
                std::fill(line.begin() + long(pos), line.end(), 0);
                row(ctx, line.data());
            }
        }
    } flush{line, pos, rows, height, row, ctx};
    if (p >= end) return;
    int min = *p++;
    if (min < 2 || min > 9) {
        skip_blocks(p, end);
        return;
    }
    const unsigned clear = 1u << min, eoi = clear + 1;
    static thread_local uint16_t prefix[LZW_TABLE_SIZE];
    static thread_local BYTE suffix[LZW_TABLE_SIZE];
    static thread_local BYTE stack[LZW_TABLE_SIZE + 1];
    int size = min + 1;
    unsigned next = clear + 2, top = 1u << size;
    int oldcode = -1;
    BYTE first = 0;
    uint32_t acc = 0;
    int bits = 0;
    unsigned left = 0;  // bytes left in the current sub-block
    bool ended = false;
    for (unsigned i = 0; i < clear; ++i) {
        prefix[i] = 0;
        suffix[i] = BYTE(i);
    }
    while (!ended) {
        while (bits < size) {
            if (left == 0) {
                if (p >= end) {
                    ended = true;
                    break;
                }
                left = *p++;
                if (left == 0) {
                    ended = true;  // data blocks ended before the end code
                    --p;
                    break;
                }
            }
            if (p >= end) {
                ended = true;
                break;
            }
            acc |= uint32_t(*p++) << bits;
            bits += 8;
            --left;
        }
        if (ended) break;
        unsigned code = acc & ((1u << size) - 1);
        acc >>= size;
        bits -= size;
        if (code == eoi) break;
        if (code == clear) {
            size = min + 1;
            next = clear + 2;
            top = 1u << size;
            oldcode = -1;
            continue;
        }
        if (oldcode < 0) {
            if (code >= clear) code = 0;
            first = BYTE(code);
            oldcode = int(code);
            emit(first);
            continue;
        }
        unsigned in = code;
        int sp = 0;
        if (code >= next) {
            if (code > next) ++m_badCodes;
            stack[sp++] = first;
            code = unsigned(oldcode);
        }
        while (code >= clear + 2 && sp < int(LZW_TABLE_SIZE)) {
            stack[sp++] = suffix[code];
            code = prefix[code];
        }
        if (code >= clear) code = 0;
        first = BYTE(code);
        stack[sp++] = first;
        if (next < LZW_TABLE_SIZE) {
            prefix[next] = uint16_t(oldcode);
            suffix[next] = first;
            ++next;
            if (next >= top && size < LZW_MAX_BITS) {
                ++size;
                top <<= 1;
            }
        }
        oldcode = int(in >= next ? next - 1 : in);
        while (sp > 0) emit(stack[--sp]);
        if (rows >= height) {
            ended = true;
            break;
        }
    }
    // Past the end code, the rest of the frame's blocks.
    if (left > 0) p += std::min<size_t>(left, size_t(end - p));
    skip_blocks(p, end);
}

struct CRasterImageGIF::RowSink {
    CRasterImageGIF* self;
    const Frame* fr;
    int depth;
    long stored;
};

// Stored rows to picture rows (interlaced frames: passes from rows 0, 4, 2, 1).
void CRasterImageGIF::PutRow(void* ctx, const BYTE* src)
{
    RowSink& k = *static_cast<RowSink*>(ctx);
    const Frame& fr = *k.fr;
    const int depth = k.depth;
    long prow = k.stored++;
    if (fr.interlaced) {
        static const int start_row[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        long n = prow;
        prow = -1;
        for (int pass = 0; pass < 4; ++pass) {
            long in_pass = fr.height > start_row[pass] ? (fr.height - start_row[pass] + step[pass] - 1) / step[pass] : 0;
            if (n < in_pass) {
                prow = start_row[pass] + n * step[pass];
                break;
            }
            n -= in_pass;
        }
        if (prow < 0) return;
    }
    long iy = fr.height - 1 - prow;
    CRasterImageGIF* self = k.self;
    BYTE* dst = self->GetBits(DWORD(iy));
    if (depth == 8) {
        memcpy(dst, src, size_t(fr.width));
    } else {
        memset(dst, 0, self->GetEffWidth());
        for (long x = 0; x < fr.width; ++x) {
            if (depth == 4) dst[x >> 1] |= BYTE((src[x] & 15) << ((x & 1) ? 0 : 4));
            else if (src[x] & 1) dst[x >> 3] |= BYTE(0x80 >> (x & 7));
        }
    }
}

// Lays the frame just decoded (this picture) onto the kept picture of the frames before it,
// which then becomes this picture; false when the true-colour copy cannot be made.
bool CRasterImageGIF::LayOnBack(std::unique_ptr<CRasterImage>& back, const Frame& fr, long first_bkg)
{
    const long bh = long(back->GetHeight()), bw = long(back->GetWidth());
    // Indices are copied only when both pictures share the palette; a frame with a
    // table of its own is laid on by colour, onto a true-colour picture.
    bool same = back->IsIndexed() && back->GetNumColors() >= GetNumColors();
    for (DWORD i = 0; same && i < GetNumColors(); ++i) {
        RGBQUAD a = back->GetPaletteColor(BYTE(i)), c = GetPaletteColor(BYTE(i));
        same = a.rgbRed == c.rgbRed && a.rgbGreen == c.rgbGreen && a.rgbBlue == c.rgbBlue;
    }
    if (!same && back->IsIndexed()) {
        std::unique_ptr<CRasterImage> rgb(new CRasterImage());
        if (!rgb->Create(DWORD(bw), DWORD(bh), 24, RIMG_FORMAT_GIF)) {
            SetLastError(rgb->GetLastError());
            return false;
        }
        for (long y = 0; y < bh; ++y)
            for (long x = 0; x < bw; ++x) rgb->SetPixelColor(x, y, back->GetPixelColor(x, y));
        back = std::move(rgb);
    }
    for (long y = 0; y < fr.height; ++y)
        for (long x = 0; x < fr.width; ++x) {
            long tx = fr.left + x, ty = fr.top + y;
            if (tx >= bw || ty >= bh) continue;
            BYTE i = GetPixelIndex(x, fr.height - 1 - y);
            if (info.nBkgndIndex >= 0 && i == info.nBkgndIndex) continue;
            if (back->IsIndexed()) back->SetPixelIndex(tx, bh - 1 - ty, i);
            else back->SetPixelColor(tx, bh - 1 - ty, GetPixelColor(x, fr.height - 1 - y));
        }
    back->SetTransIndex(first_bkg);
    LONG nf = info.nNumFrames, fi = info.nFrame;
    Transfer(*back);
    info.nNumFrames = nf;
    info.nFrame = fi;
    info.dwType = RIMG_FORMAT_GIF;
    back.reset();
    return true;
}

namespace {

// Counts the frames by walking the blocks without decoding them; `cut` names where the blocks
// end early (null when they do not).
long count_gif_frames(const BYTE* body, const BYTE* end, const char*& cut)
{
    long frames = 0;
    cut = nullptr;
    const BYTE* q = body;
    while (q < end) {
        BYTE b = *q++;
        if (b == ';') break;
        if (b == '!') {
            if (q < end) ++q;
            if (!skip_blocks(q, end)) {
                cut = "GIF file truncated in an extension";
                break;
            }
        } else if (b == ',') {
            if (end - q < 9) {
                cut = "GIF file truncated in an image descriptor";
                break;
            }
            BYTE f = q[8];
            q += 9;
            if (f & 0x80) q += std::min<ptrdiff_t>(3 * (2 << (f & 7)), end - q);
            if (q < end) ++q;  // code size
            ++frames;
            if (!skip_blocks(q, end)) {
                cut = "GIF file truncated in the image data";
                break;
            }
        }
    }
    return frames;
}

}  // namespace

bool CRasterImageGIF::Decode(CRasterFile* hFile)
{
    if (!hFile) {
        SetLastError("null file handler");
        return false;
    }
    const long start = hFile->Tell();
    const long size = hFile->Size() - start;
    if (size < 13) {
        SetLastError("Not a GIF file: shorter than a GIF header");
        return false;
    }
    std::vector<BYTE> data(static_cast<size_t>(size));
    if (hFile->Read(data.data(), 1, data.size()) != data.size()) {
        SetLastError("Error reading GIF file");
        return false;
    }
    const BYTE* p = data.data();
    const BYTE* end = p + data.size();
    if (memcmp(p, "GIF8", 4) != 0) {
        SetLastError("Not a GIF file");
        return false;
    }
    const long sw = le16(p + 6), sh = le16(p + 8);
    const BYTE sflags = p[10];
    p += 13;
    Frame gtab{};
    int chunks = 0;
    if (sflags & 0x80) {
        gtab.ncolors = 2 << (sflags & 7);
        if (end - p < gtab.ncolors * 3) {
            SetLastError("GIF file truncated in the global colour table");
            return false;
        }
        for (int i = 0; i < gtab.ncolors; ++i, p += 3) gtab.pal[i] = RGBQUAD{p[2], p[1], p[0], 0};
    } else {
        ++chunks;
    }
    const BYTE* body = p;

    // Count the frames: walk the blocks without decoding them.
    const char* cut = nullptr;  // where the blocks end early
    const long frames = count_gif_frames(body, end, cut);
    info.nNumFrames = LONG(frames);
    if (info.nFrame < 0 || info.nFrame >= frames) {
        if (cut) {
            SetLastError(cut);
        } else if (frames == 0) {
            SetLastError("GIF file holds no image");
        } else {
            char text[96];
            snprintf(text, sizeof text, "GIF frame %ld not in the file (%ld frames)", long(info.nFrame), frames);
            SetLastError(text);
        }
        return false;
    }

    m_badCodes = 0;
    long seen = 0;
    long first_bkg = -1;
    bool tiles = false;
    std::unique_ptr<CRasterImage> back;
    std::unique_ptr<CRasterImage> truecolor;
    p = body;
    bool got = false;
    const char* stop = "GIF file truncated before the requested frame";  // why the walk ended early
    while (p < end) {
        if (GetEscape()) return false;
        BYTE b = *p++;
        if (b == ';') break;
        if (b == '!') {
            if (!ReadExtension(p, end, stop)) break;
            continue;
        }
        if (b != ',') continue;
        if (end - p < 9) {
            stop = "GIF file truncated in an image descriptor";
            break;
        }
        Frame fr = gtab;
        fr.left = le16(p);
        fr.top = le16(p + 2);
        fr.width = le16(p + 4);
        fr.height = le16(p + 6);
        BYTE f = p[8];
        p += 9;
        fr.interlaced = (f & 0x40) != 0;
        if (f & 0x80) {
            fr.ncolors = 2 << (f & 7);
            if (end - p < fr.ncolors * 3) {
                stop = "GIF file truncated in a local colour table";
                break;
            }
            for (int i = 0; i < fr.ncolors; ++i, p += 3) fr.pal[i] = RGBQUAD{p[2], p[1], p[0], 0};
        }
        // A frame that does not lie inside the screen, or is empty, is passed over.
        if (fr.width == 0 || fr.height == 0 || fr.left + fr.width > sw || fr.top + fr.height > sh) {
            if (p < end) ++p;
            skip_blocks(p, end);
            if (seen == info.nFrame) {
                SetLastError("GIF frame outside the screen");
                return false;
            }
            ++seen;
            continue;
        }
        if (seen == 0 && fr.width != sw && fr.height != sh) ++chunks;
        const int depth = fr.ncolors <= 2 ? 1 : fr.ncolors <= 16 ? 4 : 8;
        const bool keep = seen > 0 && m_disposal == 1 && chunks < 2 && IsValid();
        if (keep) {
            back.reset(new CRasterImage(*this));
        }
        if (seen == 0) first_bkg = info.nBkgndIndex;
        // (A size over the library's limit is refused as such by Create.)
        if (rimg_size_allowed(uint64_t(fr.width), uint64_t(fr.height)) &&
            uint64_t(fr.width) * uint64_t(fr.height) > lzw_pixel_capacity(uint64_t(end - p))) {
            SetLastError("GIF frame larger than its data can fill");
            return false;
        }

        if (!Create(DWORD(fr.width), DWORD(fr.height), DWORD(depth), RIMG_FORMAT_GIF)) return false;
        Clear(0);
        if (fr.ncolors) {
            RGBQUAD pal[256];
            std::fill(pal, pal + 256, RGBQUAD{255, 255, 255, 0});
            std::copy(fr.pal, fr.pal + fr.ncolors, pal);
            SetPalette(pal, info.nBkgndIndex >= 0 ? 256 : DWORD(fr.ncolors));
        }
        RowSink sink{this, &fr, depth, 0};
        DecodeLZW(p, end, fr.width, fr.height, PutRow, &sink);
        if (GetEscape()) return false;

        if (keep && back && !LayOnBack(back, fr, first_bkg)) return false;
        if (chunks >= 2) {
            // A true-colour picture made of tiles: every tile is read onto one 24-bit image.
            tiles = true;
            if (!truecolor) {
                // The screen becomes the picture: it is held to the bounds of any picture here.
                if (!SizeAllowed(uint64_t(sw), uint64_t(sh))) return false;
                if (uint64_t(sw) * uint64_t(sh) > lzw_pixel_capacity(uint64_t(size))) {
                    SetLastError("GIF screen larger than its tiles can fill");
                    return false;
                }
                truecolor.reset(new CRasterImage());
                if (!truecolor->Create(DWORD(sw), DWORD(sh), 24, RIMG_FORMAT_GIF)) {
                    SetLastError(truecolor->GetLastError());
                    return false;
                }
                truecolor->Clear(0);
            }
            for (long y = 0; y < fr.height; ++y)
                for (long x = 0; x < fr.width; ++x)
                    truecolor->SetPixelColor(fr.left + x, sh - 1 - (fr.top + y), GetPixelColor(x, fr.height - 1 - y));
        }
        SetOffset(fr.left, fr.top);
        got = true;
        if (!tiles && seen == info.nFrame) break;
        ++seen;
    }
    // Leave the stream behind the bytes the decoder used.
    hFile->Seek(start + long(p - data.data()), 0);
    if (!got) {
        SetLastError(stop);
        return false;
    }
    if (tiles) {
        if (m_gce[0] & 1) {
            RGBQUAD t = GetPaletteColor(BYTE(info.nBkgndIndex));
            truecolor->SetTransColor(t);
            truecolor->SetTransIndex(0);
        } else {
            truecolor->SetTransIndex(-1);
        }
        LONG nf = info.nNumFrames, fi = info.nFrame;
        Transfer(*truecolor);
        info.nNumFrames = nf;
        info.nFrame = fi;
        info.dwType = RIMG_FORMAT_GIF;
    }
    return true;
}

void CRasterImageGIF::WriteBody(std::vector<BYTE>& out, long left, long top, long w, long h, int bits,
                                const RGBQUAD* pal, int ncolors, const BYTE* idx)
{
    out.push_back(',');
    put16(out, unsigned(left));
    put16(out, unsigned(top));
    put16(out, unsigned(w));
    put16(out, unsigned(h));
    if (pal) {
        out.push_back(BYTE(0x80 | (bits - 1)));
        for (int i = 0; i < (1 << bits); ++i) {
            RGBQUAD c = i < ncolors ? pal[i] : RGBQUAD{0, 0, 0, 0};
            out.push_back(c.rgbRed);
            out.push_back(c.rgbGreen);
            out.push_back(c.rgbBlue);
        }
    } else {
        out.push_back(0);
    }
    const int min = std::max(bits, 2);
    out.push_back(BYTE(min));
    CodeWriter cw(out, min + 1);
    const size_t n = size_t(w) * size_t(h);
    switch (GetEncodeOption()) {
    case 1: encode_plain(cw, idx, n); break;
    case 2: encode_lzw(cw, idx, n); break;
    default: encode_runs(cw, idx, n); break;
    }
    cw.Finish();
}

bool CRasterImageGIF::Encode(CRasterFile* hFile)
{
    if (EncodeSafeCheck(hFile)) return false;
    const long w = long(GetWidth()), h = long(GetHeight());
    if (w > 0xFFFF || h > 0xFFFF) {
        SetLastError("Write Error in GIF file");
        return false;
    }
    const int bits = GetBpp() == 24 ? 0 : GetBpp() == 1 ? 1 : GetBpp() == 4 ? 4 : 8;
    std::vector<BYTE> out;
    out.reserve(size_t(w) * size_t(h) / 2 + 4096);
    // The screen holds the frame where its offset puts it (a frame outside the screen would
    // not be read back).
    long ox = 0, oy = 0;
    if (bits) GetOffset(&ox, &oy);
    if (ox < 0 || oy < 0 || ox + w > 0xFFFF || oy + h > 0xFFFF) ox = oy = 0;
    out.insert(out.end(), {'G', 'I', 'F', '8', '9', 'a'});
    put16(out, unsigned(ox + w));
    put16(out, unsigned(oy + h));
    const RGBQUAD* pal = GetPalette();
    if (bits) {
        out.push_back(BYTE(0x80 | ((bits - 1) << 4) | (bits - 1)));
        out.push_back(0);
        out.push_back(0);
        for (int i = 0; i < (1 << bits); ++i) {
            RGBQUAD c = DWORD(i) < GetNumColors() ? pal[i] : RGBQUAD{0, 0, 0, 0};
            out.push_back(c.rgbRed);
            out.push_back(c.rgbGreen);
            out.push_back(c.rgbBlue);
        }
    } else {
        out.insert(out.end(), {0x11, 0, 0});
    }
    auto gce = [&](long trans) {
        out.insert(out.end(), {'!', 0xF9, 4});
        out.push_back(BYTE(((m_disposal & 7) << 2) | (trans >= 0 ? 1 : 0)));
        put16(out, GetFrameDelay());
        out.push_back(BYTE(trans >= 0 ? trans : 0));
        out.push_back(0);
    };
    if (bits) gce(GetTransIndex());
    if (m_comment[0]) {
        size_t n = std::min<size_t>(strlen(m_comment), 255);
        out.insert(out.end(), {'!', 0xFE, BYTE(n)});
        out.insert(out.end(), m_comment, m_comment + n);
        out.push_back(0);
    }
    if (bits) {
        std::vector<BYTE> idx(size_t(w) * size_t(h));
        for (long y = 0; y < h; ++y) {
            const BYTE* row = GetBits(DWORD(h - 1 - y));
            BYTE* d = &idx[size_t(y) * size_t(w)];
            for (long x = 0; x < w; ++x)
                d[x] = bits == 8 ? row[x] : bits == 4 ? BYTE((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15)
                                                      : BYTE((row[x >> 3] >> (7 - (x & 7))) & 1);
        }
        WriteBody(out, ox, oy, w, h, bits, nullptr, 0, idx.data());
    } else {
        // The mosaic: tiles of at most 17 x 15 pixels, each with its own 256-colour table in
        // which every pixel has an entry; entry 0 is the transparent colour.
        const bool trans = GetTransIndex() >= 0;
        const RGBQUAD tc = GetTransColor();
        RGBQUAD tpal[256];
        BYTE tidx[17 * 15];
        for (long ty = 0; ty < h; ty += 15) {
            const long th = std::min<long>(15, h - ty);
            for (long tx = 0; tx < w; tx += 17) {
                const long tw = std::min<long>(17, w - tx);
                std::fill(tpal, tpal + 256, RGBQUAD{0, 0, 0, 0});
                if (trans) tpal[0] = RGBQUAD{tc.rgbBlue, tc.rgbGreen, tc.rgbRed, 0};
                for (long y = 0; y < th; ++y) {
                    const long sy = h - 1 - (ty + y);  // image row of the tile's row y from the top
                    const long by = th - 1 - y;        // the same row counted from the tile's bottom
                    const BYTE* row = GetBits(DWORD(sy)) + 3 * tx;
                    for (long x = 0; x < tw; ++x) {
                        RGBQUAD c{row[3 * x], row[3 * x + 1], row[3 * x + 2], 0};
                        int e = int(1 + x + 17 * by);
                        tpal[e] = c;
                        bool is_t = trans && c.rgbBlue == tc.rgbBlue && c.rgbGreen == tc.rgbGreen &&
                                    c.rgbRed == tc.rgbRed;
                        tidx[y * tw + x] = BYTE(is_t ? 0 : e);
                    }
                }
                gce(trans ? 0 : -1);
                WriteBody(out, tx, ty, tw, th, 8, tpal, 256, tidx);
            }
        }
    }
    out.push_back(';');
    if (hFile->Write(out.data(), 1, out.size()) != out.size() || !hFile->Flush() || hFile->Error()) {
        SetLastError("Write Error in GIF file");
        return false;
    }
    return true;
}
