# The tests' own PNG reader and writer: an oracle independent of the module's codecs.
require 'zlib'

# Reads a PNG (8-bit RGB or RGBA, not interlaced) into width, height and a pixel reader.
class PngPicture
  attr_reader :width, :height, :color

  def initialize(path)
    data = File.binread(path)
    raise 'not a PNG' unless data.start_with?("\x89PNG\r\n\x1a\n".b)
    pos = 8
    idat = +''.b
    while pos < data.size
      len = data[pos, 4].unpack1('N')
      type = data[pos + 4, 4]
      body = data[pos + 8, len]
      if type == 'IHDR'
        @width, @height, depth, @color = body.unpack('NNCC')
        raise 'unexpected PNG layout' unless depth == 8 && [2, 6].include?(@color)
      end
      idat << body if type == 'IDAT'
      pos += 12 + len
    end
    @bpp = @color == 6 ? 4 : 3
    @rows = unfilter(Zlib::Inflate.inflate(idat))
  end

  # One chunk: its length, type, data and checksum.
  def self.chunk(type, data) = [data.bytesize].pack('N') + type.b + data.b + [Zlib.crc32(type + data)].pack('N')

  # The bytes of an 8-bit RGB PNG, `rgb` everywhere but where the block gives a colour for (x, y)
  # from the top.
  def self.rgb_bytes(width, height, rgb = [255, 255, 255])
    rows = (0...height).map do |y|
      [0].pack('C') + (0...width).map { |x| ((block_given? && yield(x, y)) || rgb).pack('C3') }.join
    end
    "\x89PNG\r\n\x1a\n".b + chunk('IHDR', [width, height, 8, 2, 0, 0, 0].pack('NNC5')) +
      chunk('IDAT', Zlib::Deflate.deflate(rows.join)) + chunk('IEND', '')
  end

  # [r, g, b] of the pixel.
  def pixel(x, y)
    @rows[y][x * @bpp, 3].bytes
  end

  # Each row as its pixels' [r, g, b] (alpha left out).
  def rgb_rows
    @rows.map { |line| line.bytes.each_slice(@bpp).map { |px| px[0, 3] } }
  end

  private

  def unfilter(raw)
    stride = @width * @bpp
    prev = Array.new(stride, 0)
    (0...@height).map do |y|
      filter = raw.getbyte(y * (stride + 1))
      line = raw.byteslice(y * (stride + 1) + 1, stride).bytes
      line.each_index do |i|
        a = i >= @bpp ? line[i - @bpp] : 0
        b = prev[i]
        c = i >= @bpp ? prev[i - @bpp] : 0
        line[i] = (line[i] + case filter
                             when 0 then 0
                             when 1 then a
                             when 2 then b
                             when 3 then (a + b) / 2
                             else
                               p = a + b - c
                               pa = (p - a).abs
                               pb = (p - b).abs
                               pc = (p - c).abs
                               pa <= pb && pa <= pc ? a : (pb <= pc ? b : c)
                             end) & 0xFF
      end
      prev = line
      line.pack('C*')
    end
  end
end
