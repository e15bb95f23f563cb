# The image operations from Ruby: what each answers (true, false, nil), the options object of
# the shadow merge, and the arguments as Ruby gives them.
require 'support/zev_test_helper'
require 'support/png_picture'

class TestImageOperations < Minitest::Test
  include ZevTestHelpers

  ShadowOptions = Struct.new(:base_image_name, :shadow_mask_image_name, :edge_image_name, :shadow_image_name,
                             :pattern_image_name1, :pattern_image_name2, :shadow_color, :shadow_color_inverted,
                             :soft_shadow_area_mask, :use_pattern_image, :pattern_repeat_mode, :pattern_scale,
                             :use_criss_cross_shadows, :shadow_opacity, :shadow_invert_mode)
  Size = Struct.new(:width, :height, :xmin, :ymin, :xmax, :ymax)

  def setup
    @z = ZEV_VosTools.new
    @dir = Dir.mktmpdir('ops', ZEV_TEST_ROOT)
  end

  def f(name) = File.join(@dir, name)

  # An RGB PNG, white but where the block gives a colour for (x, y) from the top.
  def png(name, width, height, &colour)
    File.binwrite(f(name), PngPicture.rgb_bytes(width, height, &colour))
    f(name)
  end

  def size_of(path)
    s = Size.new
    @z.dll_call_get_image_size(path, s) ? s.to_a : nil
  end

  def shadow_options(**changes)
    o = ShadowOptions.new(f('base.png'), '', f('edge.png'), f('shadow.png'), '', '', Sketchup::Color.new(0, 0, 255), 0,
                          0, false, 0, 1.0, false, 100, 0)
    changes.each { |k, v| o[k] = v }
    o
  end

  def test_every_image_method_is_built
    %i[dll_call_adjust_illumination dll_call_merge_alpha_image dll_call_trim_alpha dll_call_make_alpha
       dll_call_make_alpha2 dll_call_make_tileable dll_call_make_bump_map dll_call_trim_image dll_call_trim_image2
       dll_call_add_alpha dll_call_merge_shadows dll_call_merge_images dll_call_merge_edges dll_call_combine_images
       dll_call_test_image].each do |m|
      args = Array.new(@z.method(m).arity, f('none.png'))
      begin
        @z.send(m, *args)
      rescue NotImplementedError => e
        flunk "#{m}: #{e.message}"
      rescue StandardError, Exception # rubocop:disable Lint/RescueException
        nil # a wrong argument for this method is fine here
      end
    end
  end

  def test_results_true_false_and_nil
    png('a.png', 8, 6) { |x, _| [x * 30, 0, 0] }
    png('b.png', 8, 6) { [0, 0, 200] }
    png('tall.png', 8, 7)
    assert_equal true, @z.dll_call_combine_images('AVERAGE', f('a.png'), f('b.png'), f('avg.png'))
    assert_equal [8, 6, 0, 0, 7, 5], size_of(f('avg.png'))
    assert_nil @z.dll_call_combine_images('AVERAGE', f('a.png'), f('tall.png'), f('x.png'))
    assert_equal false, @z.dll_call_combine_images('average', f('a.png'), f('b.png'), f('x.png'))
    assert_equal false, @z.dll_call_combine_images('AVERAGE', f('a.png'), f('none.png'), f('x.png'))
    assert_equal false, @z.dll_call_combine_images('AVERAGE', f('a.png'), f('b.png'), f('no folder/x.png'))
    refute File.exist?(f('x.png'))

    assert_equal true, @z.dll_call_merge_edges(f('b.png'), f('a.png'), f('edges.png'), 0.5, 1)
    assert_nil @z.dll_call_merge_edges(f('tall.png'), f('a.png'), f('x.png'), 0.5, 0)

    FileUtils.cp(f('a.png'), f('Shadow000.png'))
    FileUtils.cp(f('b.png'), f('Shadow001.png'))
    assert_equal true, @z.dll_call_merge_images(@dir, 2, nil, f('soft.png'))
    assert_equal false, @z.dll_call_merge_images(@dir, 3, nil, f('x.png'))
    assert_equal false, @z.dll_call_merge_images(@dir, 0, nil, f('x.png'))

    assert_equal true, @z.dll_call_trim_image2(f('b.png'), f('a.png'), f('trim2.png'))
    assert_equal [7, 6], size_of(f('trim2.png'))[0, 2]
    assert_equal true, @z.dll_call_test_image(f('a.png'), f('copy.png'), 2)
    assert_equal false, @z.dll_call_test_image(f('none.png'), f('x.png'), 2)
    refute File.exist?(f('x.png'))
  end

  def test_alpha_pictures_trims_and_levelling
    png('key.png', 10, 8) { |x, y| [1, 2, 3] unless (2..5).cover?(x) && (3..4).cover?(y) }
    assert_equal true, @z.dll_call_make_alpha(f('key.png'), f('alpha.jpg'), true, Sketchup::Color.new(1, 2, 3))
    assert_equal "\x89PNG".b, File.binread(f('alpha.jpg'), 4)
    assert_equal [4, 2], size_of(f('alpha.jpg'))[0, 2]
    assert_equal true, @z.dll_call_make_alpha2(f('key.png'), f('key.png'), f('alpha2.png'), false, 0x030201)
    assert_equal 10, @z.dll_call_get_image_data(f('alpha2.png'), 'width')
    png('other.png', 10, 9)
    assert_equal false, @z.dll_call_make_alpha2(f('key.png'), f('other.png'), f('x.png'), false, 0)
    assert_equal true, @z.dll_call_add_alpha(f('key.png'), f('added.png'), 0x030201, false, true)
    assert_equal [4, 2], size_of(f('added.png'))[0, 2]
    assert_equal true, @z.dll_call_trim_alpha(f('alpha.jpg'), f('trimmed.png'))
    assert_equal true, @z.dll_call_trim_image(f('key.png'), f('trimmed.bmp'))
    assert_equal false, @z.dll_call_trim_image(f('key.png'), f('trimmed.what'))
    assert_equal true, @z.dll_call_adjust_illumination(f('key.png'), f('level.png'))
    assert_equal true, @z.dll_call_make_tileable(f('key.png'), f('tile.png'), 'r')
    assert_equal [10, 8], size_of(f('tile.png'))[0, 2]
    assert_equal true, @z.dll_call_merge_alpha_image(f('key.png'), f('alpha.jpg'), f('merged.png'))
    assert_equal false, @z.dll_call_merge_alpha_image(f('key.png'), f('none.png'), f('x.png'))
    refute File.exist?(f('x.png'))
  end

  def test_a_picture_cut_short_traces_why_it_did_not_load
    png('whole.png', 16, 12) { |x, y| [x * 15, y * 20, 7] }
    bytes = File.binread(f('whole.png'))
    File.binwrite(f('cut.png'), bytes[0, bytes.bytesize - 30])
    png('edge.png', 16, 12)
    png('shadow.png', 16, 12)
    calls = {
      trim: -> { @z.dll_call_trim_image(f('cut.png'), f('x.png')) },
      levels: -> { @z.dll_call_adjust_illumination(f('cut.png'), f('x.png')) },
      alpha: -> { @z.dll_call_merge_alpha_image(f('whole.png'), f('cut.png'), f('x.png')) },
      size: -> { size_of(f('cut.png')) },
      data: -> { @z.dll_call_get_image_data(f('cut.png'), 'width') },
      shadows: -> { @z.dll_call_merge_shadows("#{@dir}/", shadow_options(base_image_name: f('cut.png')), f('x.png')) }
    }
    ZEV_Bridge.trace_switches(true, false, false, false, false)
    calls.each do |name, call|
      lines = debug_lines_during { call.call }
      at = lines.index { |l| (l.include?('load') || l.include?('not found')) && l.include?('cut.png') }
      refute_nil at, "#{name}: #{lines.inspect}"
      reason = lines[(at + 1)..].find { |l| l.include?('Reason: ') }
      refute_nil reason, "#{name}: #{lines.inspect}"
    end
    refute File.exist?(f('x.png'))
  ensure
    ZEV_Bridge.trace_switches(false, false, false, false, false)
  end

  def test_bump_map_at_the_size_of_the_last_trim
    png('pic.png', 12, 10) { |x, y| [x * 20, y * 20, 0] if x.between?(2, 9) && y.between?(1, 8) }
    assert_equal true, @z.dll_call_trim_image(f('pic.png'), f('pic_trimmed.png'))
    assert_equal true, @z.dll_call_make_bump_map(f('pic_trimmed.png'), f('bump.png'))
    assert_equal [8, 8], size_of(f('bump.png'))[0, 2]
  end

  def test_shadow_merge_options_object
    png('base.png', 6, 4)
    png('shadow.png', 6, 4) { |x, _| x < 3 ? [0, 0, 0] : [255, 255, 255] }
    png('edge.png', 6, 4)
    assert_equal true, @z.dll_call_merge_shadows("#{@dir}/", shadow_options, f('out.png'))
    assert_equal [6, 4, 0, 0, 2, 3], size_of(f('out.png')), 'painted blue where the shadow falls'
    png('narrow.png', 5, 4)
    assert_nil @z.dll_call_merge_shadows("#{@dir}/", shadow_options(shadow_image_name: f('narrow.png')), f('x.png'))
    assert_equal false, @z.dll_call_merge_shadows("#{@dir}/", shadow_options(edge_image_name: f('none.png')), f('x.png'))
    refute File.exist?(f('x.png'))

    # Members the object lacks are notes and read as empty; nil reads every member so, quietly.
    ZEV_Bridge.trace_switches(true, false, false, false, false)
    partial = Struct.new(:base_image_name, :shadow_image_name, :shadow_opacity).new(f('base.png'), f('shadow.png'), 100)
    lines = debug_lines_during { assert_equal false, @z.dll_call_merge_shadows("#{@dir}/", partial, f('x.png')) }
    missing = lines.grep(/Member not found: /).map { |l| l[/Member not found: (\w+)/, 1] }
    assert_equal ShadowOptions.members.map(&:to_s) - %w[base_image_name shadow_image_name shadow_opacity], missing
    assert(lines.any? { |l| l.include?('Could not load image: ') }, 'the empty edge file name fails its load')
    lines = debug_lines_during { assert_equal false, @z.dll_call_merge_shadows("#{@dir}/", nil, f('x.png')) }
    assert_empty lines.grep(/Member not found/)
    assert(lines.any? { |l| l.end_with?('Could not load base image: ') }, lines.join("\n"))
  ensure
    ZEV_Bridge.trace_switches(false, false, false, false, false)
  end
end
