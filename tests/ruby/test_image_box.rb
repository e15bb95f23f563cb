# Image boxes from Ruby: a running dialog's picture changed with dll_call_load_image, seen in
# the dialog's snapshot, and nothing done for a dialog or box that is not there.
require 'support/zev_test_helper'
require 'zlib'

class TestImageBox < Minitest::Test
  include ZevTestHelpers

  def setup
    @z = start_dialog_module
    images = File.join(DIALOG_APP_FOLDER, 'appl', 'vode', 'images')
    FileUtils.mkdir_p(images)
    { 'red.png' => [230, 20, 20], 'blue.png' => [20, 20, 230] }.each do |name, rgb|
      File.binwrite(File.join(images, name), png(8, 8, rgb))
    end
    write_dcl('vode', 'vode_pics.dcl', <<~DCL)
      vode_pics : dialog {
          label = "Pics %"; modeless = 1;
          image_box { sid = "pic"; image_name = "red.png"; width = 10; height = 4; }
          button_row { push_button { sid = "IDCANCEL"; label = "Cancel"; } }
      }
    DCL
  end

  def teardown
    @z.dll_call_unload_dialog('vode_pics')
    ZEV_Headless.clear
  end

  def png(width, height, rgb)
    raw = (([0] + rgb * width).pack('C*') * height).b
    chunk = ->(type, data) { [data.bytesize].pack('N') + type.b + data.b + [Zlib.crc32(type + data)].pack('N') }
    "\x89PNG\r\n\x1a\n".b + chunk.call('IHDR', [width, height, 8, 2, 0, 0, 0].pack('NNC5')) +
      chunk.call('IDAT', Zlib::Deflate.deflate(raw)) + chunk.call('IEND', '')
  end

  # The snapshot's rows of RGB bytes, its PNG filters undone.
  def snapshot_rows(path)
    data = File.binread(path)
    width, height, depth, type = data[16, 10].unpack('NNCC')
    idat = +''.b
    pos = 8
    while pos < data.bytesize
      len, kind = data[pos, 8].unpack('Na4')
      idat << data[pos + 8, len] if kind == 'IDAT'
      pos += 12 + len
    end
    assert_equal [8, 2], [depth, type], 'snapshots are RGB'
    raw = Zlib::Inflate.inflate(idat)
    stride = width * 3
    prev = "\0".b * stride
    (0...height).map do |y|
      filter = raw.getbyte(y * (stride + 1))
      line = raw.byteslice(y * (stride + 1) + 1, stride).bytes
      line.each_index do |i|
        a = i >= 3 ? line[i - 3] : 0
        b = prev.getbyte(i)
        c = i >= 3 ? prev.getbyte(i - 3) : 0
        p = a + b - c
        pred = case filter
               when 1 then a
               when 2 then b
               when 3 then (a + b) / 2
               when 4 then [a, b, c].min_by { |v| [(p - v).abs, [a, b, c].index(v)] }
               else 0
               end
        line[i] = (line[i] + pred) & 0xFF
      end
      prev = line.pack('C*')
      line
    end
  end

  def count_colour(rows, rgb) = rows.sum { |line| line.each_slice(3).count { |px| px == rgb } }

  def test_ruby_changes_the_picture_of_a_running_dialog
    assert_equal 0, @z.dll_call_load_dialog('vode_pics')
    shot = File.join(ZEV_TEST_ROOT, 'pics.png')
    assert ZEV_Headless.snapshot('Pics %', shot)
    before = snapshot_rows(shot)
    assert_operator count_colour(before, [230, 20, 20]), :>, 20, 'the red picture is drawn'
    assert_nil @z.dll_call_load_image('vode_pics', 'pic', 'vode', 'blue.png')
    assert ZEV_Headless.snapshot('Pics %', shot)
    after = snapshot_rows(shot)
    assert_equal 0, count_colour(after, [230, 20, 20])
    assert_operator count_colour(after, [20, 20, 230]), :>, 20
    assert_nil @z.dll_call_load_image('vode_nothing', 'pic', 'vode', 'red.png')
    assert_nil @z.dll_call_load_image('vode_pics', 'IDCANCEL', 'vode', 'red.png')
    assert_nil @z.dll_call_load_image('vode_pics', 'pic', 'vode', 'missing.png')
  end
end
