# The thumbnail of a model file from Ruby: the preview picture it carries, written as a PNG.
require 'support/zev_test_helper'
require 'support/png_picture'

class TestThumbnail < Minitest::Test
  include ZevTestHelpers

  def setup
    @z = ZEV_VosTools.new
    FileUtils.mkdir_p(c_path('C:\\models'))
  end

  def png(width, height) = PngPicture.rgb_bytes(width, height, [200, 30, 30])

  def png_size(file) = File.binread(file, 8, 16).unpack('NN')

  def test_preview_written_as_png_fitted_to_the_size
    File.binwrite(c_path('C:\\models\\house.skp'), "model data\0\1\2".b + png(40, 20) + 'more'.b)
    assert_equal true, @z.dll_call_get_skp_thumbnail('C:\\models\\house.skp', 'C:\\models\\house.png', 10, 10)
    assert_equal [10, 5], png_size(c_path('C:\\models\\house.png'))
    assert_equal true, @z.dll_call_get_skp_thumbnail('C:\\models\\house.skp', 'C:\\models\\big.PNG', 100, 100)
    assert_equal [40, 20], png_size(c_path('C:\\models\\big.PNG'))
  end

  def test_nothing_written_without_a_picture
    assert_equal false, @z.dll_call_get_skp_thumbnail('C:\\models\\missing.skp', 'C:\\models\\a.png', 10, 10)
    File.binwrite(c_path('C:\\models\\plain.skp'), 'no picture')
    assert_equal false, @z.dll_call_get_skp_thumbnail('C:\\models\\plain.skp', 'C:\\models\\b.png', 10, 10)
    File.binwrite(c_path('C:\\models\\house.skp'), png(4, 4))
    assert_equal false, @z.dll_call_get_skp_thumbnail('C:\\models\\house.skp', 'C:\\models\\noext', 10, 10)
    %w[a.png b.png noext].each { |f| refute File.exist?(c_path("C:\\models\\#{f}")), f }
  end

  def test_format_follows_the_extension
    File.binwrite(c_path('C:\\models\\house.skp'), png(40, 20))
    { 'a.jpg' => "\xFF\xD8".b, 'a.BMP' => 'BM'.b, 'a.gif' => 'GIF8'.b, 'a.tif' => "II*\0".b }.each do |name, magic|
      assert_equal true, @z.dll_call_get_skp_thumbnail('C:\\models\\house.skp', "C:\\models\\#{name}", 10, 10), name
      assert_equal magic, File.binread(c_path("C:\\models\\#{name}"), magic.size), name
    end
    # A format the library does not write (metafiles) or does not know writes nothing.
    %w[a.wmf a.xyz].each do |name|
      assert_equal false, @z.dll_call_get_skp_thumbnail('C:\\models\\house.skp', "C:\\models\\#{name}", 10, 10)
      refute File.exist?(c_path("C:\\models\\#{name}")), name
    end
  end
end
