# Small files that claim or cost far more picture than they hold, made when a test runs: each
# is a few hundred kilobytes at most.
require 'zlib'
require_relative 'png_picture'

module PictureBombs
  module_function

  def png_chunk(type, data) = PngPicture.chunk(type, data)

  # A grey PNG of width x height whose image data goes on past its rows for `extra_mb` megabytes
  # of zeros: a full flush makes every megabyte the same bytes, so the stream is put together
  # from one piece (about 1 KB a megabyte) and its checksum combined, not computed.
  def png_inflating_past_its_rows(width, height, extra_mb)
    z = Zlib::Deflate.new(9)
    rows = "\0".b * ((width + 1) * height)
    mb = "\0".b * (1 << 20)
    head = z.deflate(rows, Zlib::FULL_FLUSH)
    piece = z.deflate(mb, Zlib::FULL_FLUSH)
    raise 'deflate pieces differ' unless z.deflate(mb, Zlib::FULL_FLUSH) == piece

    tail = z.finish.byteslice(0...-4) # the final block, without the checksum of what went in
    adler = Zlib.adler32(rows)
    one = Zlib.adler32(mb)
    extra_mb.times { adler = Zlib.adler32_combine(adler, one, mb.bytesize) }
    data = head + piece * extra_mb + tail + [adler].pack('N')
    "\x89PNG\r\n\x1a\n".b + png_chunk('IHDR', [width, height, 8, 0, 0, 0, 0].pack('NNC5')) +
      png_chunk('IDAT', data) + png_chunk('IEND', '')
  end

  # A GIF whose logical screen is width x height with one 1 x 1 frame of its own two colours (so
  # that the frames are laid onto a true-colour picture of the whole screen), padded by a comment
  # so that the file is long enough to pass for data that could fill the screen.
  def gif_with_a_large_screen(width, height, pad_bytes)
    out = +'GIF89a'.b
    out << [width, height, 0, 0, 0].pack('vvCCC') # no global colour table
    out << "!\xFE".b
    (pad_bytes / 255).times { out << "\xFF".b << ('x' * 255) }
    out << "\0".b
    out << ',' << [0, 0, 1, 1, 0x80].pack('vvvvC') << "\xFF\0\0\0\0\xFF".b
    # Code size 2: clear (4), pixel 0, end (5) in three-bit codes.
    out << [2, 2, 0x44, 0x01, 0].pack('C*') << ';'
  end

  # A progressive JPEG of width x height with `components` components (1, 3 or 4, none
  # subsampled) whose one scan gives every block the same DC value, one bit a block: a flat
  # picture of 128 KB at 4096 x 4096 in CMYK. A progressive file's decoder may keep every
  # coefficient of the picture, 128 bytes a block, however small it is shown.
  def progressive_jpeg(width, height, components)
    segment = ->(marker, body) { [0xFF, marker, body.bytesize + 2].pack('CCn') + body.b }
    blocks = ((width + 7) / 8) * ((height + 7) / 8) * components
    ids = (1..components).to_a
    out = +"\xFF\xD8".b
    out << segment.call(0xDB, [0, *([1] * 64)].pack('C*'))
    out << segment.call(0xC2, [8, height, width, components].pack('CnnC') + ids.map { |i| [i, 0x11, 0].pack('C3') }.join)
    # DC table 0: the one symbol 0 (no difference from the block before) coded as a 0 bit.
    out << segment.call(0xC4, [0, 1, *([0] * 15), 0].pack('C*'))
    out << segment.call(0xDA, [components, *ids.flat_map { |i| [i, 0] }, 0, 0, 0].pack('C*'))
    out << ("\0".b * ((blocks + 7) / 8)) << "\xFF\xD9".b
  end

  # A Radiance picture of width x height in run-length rows: a flat colour, about 270 bytes a
  # row at 4096 pixels wide.
  def radiance_picture(width, height)
    runs = lambda do |value|
      left = width
      bytes = +''.b
      while left.positive?
        n = [left, 127].min
        bytes << [128 + n, value].pack('CC')
        left -= n
      end
      bytes
    end
    row = [2, 2, width >> 8, width & 0xFF].pack('C4') + runs.call(100) + runs.call(80) + runs.call(60) + runs.call(129)
    "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y #{height} +X #{width}\n".b + row * height
  end
end
