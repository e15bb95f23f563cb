// The DC-only reader of progressive JPEG files shown at an eighth of their size (see raster_jpg_dc.h).
#include "image/raster_jpg_dc.h"

#include <algorithm>
#include <new>

#include "image/raster_image.h"

namespace {

constexpr int SOF0 = 0xC0, DHT = 0xC4, JPG = 0xC8, DAC = 0xCC, RST0 = 0xD0, SOI = 0xD8, EOI = 0xD9,
              SOS = 0xDA, DQT = 0xDB, DNL = 0xDC, DRI = 0xDD, APP0 = 0xE0, APP15 = 0xEF, COM = 0xFE, TEM = 0x01;
// What a marker reader returns when the file ends.
constexpr int END_OF_DATA = -1;

// The file's bytes through a small buffer: -1 at the end.
class ByteSource {
public:
    explicit ByteSource(CRasterFile& file) : file_(file) {}
    int get()
    {
        if (pos_ == len_ && !refill()) return -1;
        return buf_[pos_++];
    }
    // Two bytes, high first; -1 at the end.
    long u16()
    {
        int a = get();
        int b = get();
        return a < 0 || b < 0 ? -1 : long(a) << 8 | b;
    }
    // False when the file ends first.
    bool skip(long n)
    {
        for (; n > 0; --n)
            if (get() < 0) return false;
        return true;
    }

private:
    bool refill()
    {
        if (ended_) return false;
        size_t n = file_.Read(buf_, 1, sizeof(buf_));
        pos_ = 0;
        len_ = n <= sizeof(buf_) ? n : 0;
        ended_ = len_ == 0;
        return !ended_;
    }
    CRasterFile& file_;
    uint8_t buf_[4096];
    size_t pos_ = 0, len_ = 0;
    bool ended_ = false;
};

// The next marker between segments: bytes that are not one are passed over, as a stuffed 0xFF.
int next_marker(ByteSource& src)
{
    for (;;) {
        int c = src.get();
        if (c < 0) return END_OF_DATA;
        if (c != 0xFF) continue;
        do c = src.get();
        while (c == 0xFF);
        if (c < 0) return END_OF_DATA;
        if (c != 0) return c;
    }
}

// The marker that ends entropy-coded data, restart markers included in the data.
int marker_after_scan(ByteSource& src)
{
    for (;;) {
        int m = next_marker(src);
        if (m < RST0 || m > RST0 + 7) return m;
    }
}

// The bits of entropy-coded data. Where the data stops (a marker or the end of the file) zero
// bits follow and the data is short; the marker is kept for the caller.
class BitReader {
public:
    explicit BitReader(ByteSource& src) : src_(src) {}
    int bit()
    {
        if (nbits_ == 0) {
            byte_ = next_byte();
            nbits_ = 8;
        }
        --nbits_;
        return (byte_ >> nbits_) & 1;
    }
    unsigned bits(int n)
    {
        unsigned v = 0;
        while (n-- > 0) v = v << 1 | unsigned(bit());
        return v;
    }
    bool short_of_data() const { return short_; }
    // The marker the data stopped at (END_OF_DATA at the end of the file), 0 while none was met.
    int marker() const { return marker_; }
    // At a restart: the rest of the byte is padding and the data goes on after the marker.
    void restart()
    {
        nbits_ = 0;
        marker_ = 0;
        short_ = false;
    }
    // At a restart whose marker is missing: the data goes on no further than `marker`.
    void stop_at(int marker)
    {
        nbits_ = 0;
        marker_ = marker;
    }

private:
    unsigned next_byte()
    {
        if (marker_ != 0) {
            short_ = true;
            return 0;
        }
        int c = src_.get();
        if (c == 0xFF) {
            do c = src_.get();
            while (c == 0xFF);
            if (c == 0) return 0xFF;
        } else if (c >= 0) {
            return unsigned(c);
        }
        marker_ = c < 0 ? END_OF_DATA : c;
        short_ = true;
        return 0;
    }
    ByteSource& src_;
    unsigned byte_ = 0;
    int nbits_ = 0;
    int marker_ = 0;
    bool short_ = false;
};

// A Huffman table, decoded a bit at a time by the largest code of each length.
struct Huffman {
    bool defined = false;
    bool valid = false;  // a prefix code that leaves the all-ones code of each length free
    int symbols = 0;
    int max_symbol = 0;
    int32_t maxcode[17] = {};  // the largest code of each length; -1 for none
    int32_t offset[17] = {};   // index of a code's symbol minus the code, for each length
    uint8_t symbol[256] = {};

    void load(const uint8_t counts[16], const uint8_t* values, int total)
    {
        defined = true;
        valid = true;
        symbols = total;
        std::copy(values, values + total, symbol);
        max_symbol = total ? *std::max_element(values, values + total) : 0;
        int32_t code = 0;
        int k = 0;
        for (int len = 1; len <= 16; ++len) {
            const int n = counts[len - 1];
            offset[len] = k - code;
            code += n;
            k += n;
            maxcode[len] = n ? code - 1 : -1;
            if (code >= (int32_t(1) << len)) valid = false;
            code <<= 1;
        }
    }
    // A code not in the table reads as symbol 0.
    int decode(BitReader& bits) const
    {
        int32_t code = bits.bit();
        for (int len = 1; len <= 16; ++len) {
            if (code <= maxcode[len]) {
                const int32_t i = code + offset[len];
                return i >= 0 && i < symbols ? symbol[i] : 0;
            }
            code = code << 1 | bits.bit();
        }
        return 0;
    }
};

uint64_t ceil_div(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// A sample of libjpeg's one-pixel inverse DCT: the dequantised DC value over eight, rounded and
// centred, through an output limiter whose table wraps past 512 either way.
uint8_t dc_sample(int16_t dc, uint16_t quant)
{
    const int32_t v = (int32_t(dc) * int32_t(quant) + 4) >> 3;
    const int i = int(v & 1023);
    return uint8_t(i < 128 ? i + 128 : i < 512 ? 255 : i < 896 ? 0 : i - 896);
}

uint8_t clamp_sample(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// YCbCr to RGB in 16-bit fixed point, each product rounded as the JFIF conversion is computed by
// libjpeg: red = Y + 1.402 Cr, green = Y - 0.34414 Cb - 0.71414 Cr, blue = Y + 1.772 Cb.
constexpr int32_t fix(double x) { return int32_t(x * 65536 + 0.5); }
constexpr int32_t HALF = 1 << 15;
void ycc_to_rgb(int y, int cb, int cr, int rgb[3])
{
    cb -= 128;
    cr -= 128;
    rgb[0] = y + ((fix(1.40200) * cr + HALF) >> 16);
    rgb[1] = y + ((-fix(0.34414) * cb + HALF + -fix(0.71414) * cr) >> 16);
    rgb[2] = y + ((fix(1.77200) * cb + HALF) >> 16);
}

}  // namespace

// The scans of one file into the picture's planes of DC values.
struct JpegDcScanReader {
    enum class Outcome { go_on, ended, declined };

    JpegDcPicture& pic;
    const JpegDcFrame& frame;
    ByteSource src;
    Huffman dc_table[4], ac_table[4];
    uint16_t quant[4] = {};
    bool quant_defined[4] = {};
    unsigned restart_interval = 0;
    bool frame_seen = false;
    int pending = 0;  // a marker the last scan stopped at
    int max_h = 1, max_v = 1;
    uint64_t mcus_per_row, mcu_rows;

    JpegDcScanReader(JpegDcPicture& p, const JpegDcFrame& f, CRasterFile& file) : pic(p), frame(f), src(file)
    {
        for (int c = 0; c < frame.components; ++c) {
            max_h = std::max(max_h, frame.component[c].h);
            max_v = std::max(max_v, frame.component[c].v);
        }
        mcus_per_row = ceil_div(frame.width, 8 * uint64_t(max_h));
        mcu_rows = ceil_div(frame.height, 8 * uint64_t(max_v));
    }

    Outcome run()
    {
        if (src.get() != 0xFF || src.get() != SOI) return Outcome::declined;
        for (;;) {
            const int m = pending ? pending : next_marker(src);
            pending = 0;
            if (m == END_OF_DATA || m == EOI) return Outcome::ended;
            Outcome o = Outcome::go_on;
            if (m == DHT) o = read_dht();
            else if (m == DQT) o = read_dqt();
            else if (m == DRI) o = read_dri();
            else if (m == SOS) o = read_scan();
            else if (m >= SOF0 && m <= SOF0 + 15 && m != DHT && m != JPG && m != DAC) o = read_frame();
            else if ((m >= APP0 && m <= APP15) || m == COM || m == DNL) o = skip_segment();
            else if ((m >= RST0 && m <= RST0 + 7) || m == TEM) o = Outcome::go_on;
            else o = Outcome::declined;  // a second SOI, arithmetic conditioning, reserved codes
            if (o != Outcome::go_on) return o;
        }
    }

    // The length of a segment less its own two bytes; -1 at the end of the file, -2 when
    // the length is impossible.
    long segment_length()
    {
        const long len = src.u16();
        if (len < 0) return -1;
        return len < 2 ? -2 : len - 2;
    }

    Outcome skip_segment()
    {
        const long n = segment_length();
        if (n == -2) return Outcome::declined;
        return n >= 0 && src.skip(n) ? Outcome::go_on : Outcome::ended;
    }

    // The frame header was read by the caller; a second one is refused by the full decoder.
    Outcome read_frame()
    {
        if (frame_seen) return Outcome::declined;
        frame_seen = true;
        return skip_segment();
    }

    Outcome read_dht()
    {
        long left = segment_length();
        if (left == -2) return Outcome::declined;
        if (left < 0) return Outcome::ended;
        while (left > 0) {
            if (left < 17) return Outcome::declined;
            const int index = src.get();
            uint8_t counts[16];
            int total = 0;
            for (uint8_t& c : counts) {
                const int b = src.get();
                if (b < 0) return Outcome::ended;
                c = uint8_t(b);
                total += b;
            }
            if (index < 0) return Outcome::ended;
            left -= 17;
            if (total > 256 || total > left) return Outcome::declined;
            uint8_t values[256];
            for (int i = 0; i < total; ++i) {
                const int b = src.get();
                if (b < 0) return Outcome::ended;
                values[i] = uint8_t(b);
            }
            left -= total;
            const int table_class = index >> 4, slot = index & 15;
            if (table_class > 1 || slot > 3) return Outcome::declined;
            (table_class ? ac_table : dc_table)[slot].load(counts, values, total);
        }
        return Outcome::go_on;
    }

    // Only a table's first value, the DC step, matters here.
    Outcome read_dqt()
    {
        long left = segment_length();
        if (left == -2) return Outcome::declined;
        if (left < 0) return Outcome::ended;
        while (left > 0) {
            const int pq_tq = src.get();
            if (pq_tq < 0) return Outcome::ended;
            const int precision = pq_tq >> 4, slot = pq_tq & 15;
            const long size = precision ? 128 : 64;
            if (precision > 1 || slot > 3 || left < 1 + size) return Outcome::declined;
            const long first = precision ? src.u16() : src.get();
            if (first < 0 || !src.skip(size - (precision ? 2 : 1))) return Outcome::ended;
            quant[slot] = uint16_t(first);
            quant_defined[slot] = true;
            left -= 1 + size;
        }
        return Outcome::go_on;
    }

    Outcome read_dri()
    {
        const long len = segment_length();
        if (len == -1) return Outcome::ended;
        if (len != 2) return Outcome::declined;
        const long ri = src.u16();
        if (ri < 0) return Outcome::ended;
        restart_interval = unsigned(ri);
        return Outcome::go_on;
    }

    Outcome read_scan()
    {
        const long len = segment_length();
        if (len < 0) return len == -1 ? Outcome::ended : Outcome::declined;
        const int ns = src.get();
        if (ns < 0) return Outcome::ended;
        if (ns < 1 || ns > 4 || len != 4 + 2 * ns) return Outcome::declined;
        int comp[4], dc_slot[4], ac_slot[4];
        for (int i = 0; i < ns; ++i) {
            const int id = src.get(), tables = src.get();
            if (tables < 0) return Outcome::ended;
            comp[i] = -1;
            for (int c = 0; c < frame.components && comp[i] < 0; ++c)
                if (frame.component[c].id == id) comp[i] = c;
            if (comp[i] < 0 || std::find(comp, comp + i, comp[i]) != comp + i) return Outcome::declined;
            dc_slot[i] = tables >> 4;
            ac_slot[i] = tables & 15;
        }
        const int ss = src.get(), se = src.get(), ah_al = src.get();
        if (ah_al < 0) return Outcome::ended;
        const int ah = ah_al >> 4, al = ah_al & 15;
        // The progression the format allows: a DC scan holds no AC band, an AC band is of
        // one component, a refinement adds one bit.
        if (ss == 0 ? se != 0 : se < ss || se > 63 || ns != 1) return Outcome::declined;
        if ((ah != 0 && al != ah - 1) || al > 13) return Outcome::declined;
        if (ns > 1) {
            int blocks = 0;
            for (int i = 0; i < ns; ++i) blocks += frame.component[comp[i]].h * frame.component[comp[i]].v;
            if (blocks > 10) return Outcome::declined;
        }
        // A component's quantisation table is the one defined when it first appears in a scan.
        for (int i = 0; i < ns; ++i) {
            JpegDcPicture::Plane& p = pic.plane_[comp[i]];
            if (p.quant_taken) continue;
            if (!quant_defined[p.quant_slot]) return Outcome::declined;
            p.quant = quant[p.quant_slot];
            p.quant_taken = true;
        }
        if (ss != 0) {
            for (int i = 0; i < ns; ++i)
                if (ac_slot[i] > 3 || !ac_table[ac_slot[i]].defined || !ac_table[ac_slot[i]].valid)
                    return Outcome::declined;
            pending = marker_after_scan(src);
            return Outcome::go_on;
        }
        if (ah == 0) {
            for (int i = 0; i < ns; ++i) {
                if (dc_slot[i] > 3) return Outcome::declined;
                const Huffman& t = dc_table[dc_slot[i]];
                if (!t.defined || !t.valid || t.max_symbol > 15) return Outcome::declined;
            }
        }
        decode_dc_scan(ns, comp, dc_slot, ah != 0, al);
        return Outcome::go_on;
    }

    void decode_dc_scan(int ns, const int* comp, const int* dc_slot, bool refine, int al)
    {
        BitReader bits(src);
        int64_t predictor[4] = {};
        // A scan of one component goes over its own blocks, one at a time; an interleaved
        // scan over MCUs of each component's h x v blocks.
        const JpegDcFrame::Component& first = frame.component[comp[0]];
        const uint64_t row_blocks = ns == 1 ? ceil_div(uint64_t(frame.width) * first.h, 8 * uint64_t(max_h)) : mcus_per_row;
        const uint64_t rows = ns == 1 ? ceil_div(uint64_t(frame.height) * first.v, 8 * uint64_t(max_v)) : mcu_rows;
        const uint64_t mcus = row_blocks * rows;
        const unsigned interval = restart_interval;
        unsigned to_restart = interval;
        int next_restart = 0;
        auto block = [&](int i, uint64_t bx, uint64_t by) {
            JpegDcPicture::Plane& p = pic.plane_[comp[i]];
            int16_t& dc = p.dc[size_t(by * p.width + bx)];
            if (refine) {
                if (bits.bit()) dc = int16_t(uint16_t(dc) | (1u << al));
                return;
            }
            const int size = dc_table[dc_slot[i]].decode(bits);
            int32_t diff = 0;
            if (size) {
                const uint32_t r = bits.bits(size);
                diff = r < (1u << (size - 1)) ? int32_t(r) - int32_t((1u << size) - 1) : int32_t(r);
            }
            predictor[i] += diff;
            dc = int16_t(uint16_t(uint32_t(predictor[i]) << al));
        };
        for (uint64_t mcu = 0; mcu < mcus; ++mcu) {
            if (interval) {
                if (to_restart == 0) {
                    const int m = bits.marker() ? bits.marker() : next_marker(src);
                    if (m == RST0 + next_restart) {
                        bits.restart();
                    } else if (bits.short_of_data()) {
                        break;
                    } else {
                        // A restart marker missing where the data was whole so far: the restart
                        // is made as if it were there, the next MCU read from zero bits, and
                        // the data stops at the marker found, as libjpeg does.
                        bits.stop_at(m);
                    }
                    next_restart = (next_restart + 1) & 7;
                    std::fill(predictor, predictor + 4, 0);
                    to_restart = interval;
                }
                --to_restart;
            }
            if (bits.short_of_data()) {
                // The blocks after the data stopped stay as they are, up to the next restart.
                if (!interval) break;
                mcu += to_restart;
                to_restart = 0;
                continue;
            }
            if (ns == 1) {
                block(0, mcu % row_blocks, mcu / row_blocks);
                continue;
            }
            const uint64_t mx = mcu % row_blocks, my = mcu / row_blocks;
            for (int i = 0; i < ns; ++i) {
                const JpegDcFrame::Component& c = frame.component[comp[i]];
                for (int v = 0; v < c.v; ++v)
                    for (int h = 0; h < c.h; ++h) block(i, mx * c.h + h, my * c.v + v);
            }
        }
        pending = bits.marker();
    }
};

bool JpegDcPicture::read(CRasterFile& file, long start, const JpegDcFrame& frame)
{
    frame_ = frame;
    out_width = out_height = 0;
    const auto decline = [this] {
        for (Plane& p : plane_) p = Plane();
        row_.clear();
        out_width = out_height = 0;
        return false;
    };
    // A component for each output sample, and no more blocks than the library's largest picture.
    if (!rimg_size_allowed(frame.width, frame.height) || frame.components != samples()) return decline();
    int max_h = 1, max_v = 1;
    for (int c = 0; c < frame.components; ++c) {
        const JpegDcFrame::Component& k = frame.component[c];
        if (k.h < 1 || k.h > 4 || k.v < 1 || k.v > 4 || k.quant < 0 || k.quant > 3) return decline();
        max_h = std::max(max_h, k.h);
        max_v = std::max(max_v, k.v);
    }
    const uint64_t mcus_per_row = ceil_div(frame.width, 8 * uint64_t(max_h));
    const uint64_t mcu_rows = ceil_div(frame.height, 8 * uint64_t(max_v));
    try {
        for (int c = 0; c < frame.components; ++c) {
            const JpegDcFrame::Component& k = frame.component[c];
            // Coarser components are repeated, by whole pixels only.
            if (max_h % k.h || max_v % k.v) return decline();
            Plane& p = plane_[c];
            p = Plane();
            p.width = uint32_t(mcus_per_row * k.h);
            p.height = uint32_t(mcu_rows * k.v);
            p.h_expand = max_h / k.h;
            p.v_expand = max_v / k.v;
            p.quant_slot = k.quant;
            p.dc.assign(size_t(p.width) * p.height, 0);
        }
        if (!file.Seek(start, 0)) return decline();
        JpegDcScanReader reader(*this, frame_, file);
        if (reader.run() == JpegDcScanReader::Outcome::declined) return decline();
        out_width = uint32_t(ceil_div(frame.width, 8));
        out_height = uint32_t(ceil_div(frame.height, 8));
        row_.assign(size_t(out_width) * samples(), 0);
    } catch (const std::bad_alloc&) {
        return decline();
    }
    return true;
}

int JpegDcPicture::samples() const
{
    switch (frame_.colour) {
    case JpegDcFrame::Colour::grey: return 1;
    case JpegDcFrame::Colour::cmyk:
    case JpegDcFrame::Colour::ycck_to_cmyk: return 4;
    default: return 3;
    }
}

uint8_t JpegDcPicture::sample(int c, uint32_t x, uint32_t y) const
{
    const Plane& p = plane_[c];
    const uint32_t bx = std::min(x / uint32_t(p.h_expand), p.width - 1);
    const uint32_t by = std::min(y / uint32_t(p.v_expand), p.height - 1);
    return dc_sample(p.dc[size_t(by) * p.width + bx], p.quant);
}

const uint8_t* JpegDcPicture::row(uint32_t y)
{
    if (y >= out_height) return row_.data();
    uint8_t* out = row_.data();
    for (uint32_t x = 0; x < out_width; ++x) {
        switch (frame_.colour) {
        case JpegDcFrame::Colour::grey:
            *out++ = sample(0, x, y);
            break;
        case JpegDcFrame::Colour::rgb_to_bgr:
            *out++ = sample(2, x, y);
            *out++ = sample(1, x, y);
            *out++ = sample(0, x, y);
            break;
        case JpegDcFrame::Colour::ycc_to_bgr: {
            int rgb[3];
            ycc_to_rgb(sample(0, x, y), sample(1, x, y), sample(2, x, y), rgb);
            *out++ = clamp_sample(rgb[2]);
            *out++ = clamp_sample(rgb[1]);
            *out++ = clamp_sample(rgb[0]);
            break;
        }
        case JpegDcFrame::Colour::cmyk:
            for (int c = 0; c < 4; ++c) *out++ = sample(c, x, y);
            break;
        case JpegDcFrame::Colour::ycck_to_cmyk: {
            int rgb[3];
            ycc_to_rgb(sample(0, x, y), sample(1, x, y), sample(2, x, y), rgb);
            for (int c = 0; c < 3; ++c) *out++ = clamp_sample(255 - rgb[c]);
            *out++ = sample(3, x, y);
            break;
        }
        }
    }
    return row_.data();
}
