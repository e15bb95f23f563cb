# Picture queries from Ruby: one measure of a picture, and its size with the box around the
# pixels that are not pure white, handed over through setters.
require 'support/zev_test_helper'
require 'support/png_picture'

class TestImageQueries < Minitest::Test
  include ZevTestHelpers

  Size = Struct.new(:width, :height, :xmin, :ymin, :xmax, :ymax)

  def setup
    @z = ZEV_VosTools.new
    FileUtils.mkdir_p(c_path('C:\\pics'))
  end

  # An RGB PNG, white but where the block gives a colour for (x, y) from the top.
  def png(path, width, height, &colour)
    File.binwrite(c_path(path), PngPicture.rgb_bytes(width, height, &colour))
    path
  end

  def size_of(path)
    s = Size.new
    [@z.dll_call_get_image_size(path, s), s.to_a]
  end

  def test_box_of_the_non_white_pixels
    assert_equal [true, [20, 10, 19, 9, 0, 0]], size_of(png('C:\\pics\\white.png', 20, 10)), 'all white: an empty box'
    dot = png('C:\\pics\\dot.png', 20, 10) { |x, y| [0, 0, 0] if x == 3 && y == 7 }
    assert_equal [true, [20, 10, 3, 7, 3, 7]], size_of(dot)
    near = png('C:\\pics\\near.png', 20, 10) { |x, y| [254, 255, 255] if [x, y] == [1, 2] || [x, y] == [15, 4] }
    assert_equal [true, [20, 10, 1, 2, 15, 4]], size_of(near), 'one step off white counts as drawn'
  end

  def test_setters_in_order_and_failures
    calls = []
    recorder = Object.new
    %w[width height xmin ymin xmax ymax].each do |m|
      recorder.define_singleton_method("#{m}=") { |v| calls << [m, v] }
    end
    assert_equal true, @z.dll_call_get_image_size(png('C:\\pics\\a.png', 4, 3) { [1, 2, 3] }, recorder)
    assert_equal [['width', 4], ['height', 3], ['xmin', 0], ['ymin', 0], ['xmax', 3], ['ymax', 2]], calls

    calls.clear
    File.binwrite(c_path('C:\\pics\\junk.png'), 'no picture here')
    assert_equal false, @z.dll_call_get_image_size('C:\\pics\\junk.png', recorder)
    assert_equal false, @z.dll_call_get_image_size('C:\\pics\\missing.png', recorder)
    File.mkfifo(c_path('C:\\pics\\pipe.png'))
    assert_equal false, @z.dll_call_get_image_size('C:\\pics\\pipe.png', recorder), 'a pipe is no picture, and no wait'
    assert_nil @z.dll_call_get_image_data('C:\\pics\\pipe.png', 'width')
    assert_empty calls

    partial = Struct.new(:width, :height).new
    assert_raises(NoMethodError) { @z.dll_call_get_image_size('C:\\pics\\a.png', partial) }
    assert_equal [4, 3], partial.to_a, 'setters called before the missing one keep their values'
  end

  def test_one_measure_by_name
    pic = png('C:\\pics\\wide.png', 200, 100)
    assert_equal 200, @z.dll_call_get_image_data(pic, 'width')
    assert_equal 100, @z.dll_call_get_image_data(pic, 'height')
    ratio = @z.dll_call_get_image_data(pic, 'height_to_width')
    assert_kind_of Float, ratio
    assert_equal 0.5, ratio
    assert_nil @z.dll_call_get_image_data(pic, 'Width')
    assert_nil @z.dll_call_get_image_data(pic, 'depth')
    assert_nil @z.dll_call_get_image_data('C:\\pics\\missing.png', 'width')
    File.binwrite(c_path('C:\\pics\\cut.png'), File.binread(c_path(pic))[0, 60])
    assert_nil @z.dll_call_get_image_data('C:\\pics\\cut.png', 'width')
  end
end
