# The preview geometry stream: a component's triangles and edges sent one call at a time into the
# active preview imager, rendered off screen and read back; the selection's highlight colours,
# the face buffer's rules, input the imager must refuse, and the aim directions.
require 'support/zev_test_helper'

class TestPreview < Minitest::Test
  include ZevTestHelpers

  def setup
    @z = ZEV_VosTools.new
    Sketchup.active_model = Sketchup::Model.new('C:\\Projects\\Preview.skp')
    ZEV_Bridge.preview_open(160, 160)
  end

  def teardown = ZEV_Bridge.preview_close

  # The cube [0, s]^3 moved by the offset, with outward normals, as the extension's scripts
  # stream a component.
  def stream_cube(colour, s: 1.0, at: [0, 0, 0])
    c = [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0], [0, 0, 1], [1, 0, 1], [1, 1, 1], [0, 1, 1]]
        .map { |p| p.zip(at).map { |v, o| v * s + o } }
    sides = { [0, 0, -1] => [0, 3, 2, 1], [0, 0, 1] => [4, 5, 6, 7], [0, -1, 0] => [0, 1, 5, 4],
              [1, 0, 0] => [1, 2, 6, 5], [0, 1, 0] => [2, 3, 7, 6], [-1, 0, 0] => [3, 0, 4, 7] }
    @z.dll_call_start_new_mesh
    @z.dll_call_send_transform(nil, nil)
    sides.each do |normal, q|
      [[q[0], q[1], q[2]], [q[0], q[2], q[3]]].each do |tri|
        @z.dll_call_start_new_face(0)
        tri.each { |i| @z.dll_call_add_vertex_full(*c[i], *normal) }
        @z.dll_call_add_face(colour)
      end
    end
  end

  # A 24- or 32-bit BMP as rows of [r, g, b] from the top.
  def read_bmp(path)
    data = File.binread(path)
    offset, = data[10, 4].unpack('V')
    width, height, _planes, bpp = data[18, 12].unpack('l<l<vv')
    step = bpp / 8
    stride = (width * step + 3) & ~3
    rows = (0...height.abs).map do |y|
      row = data[offset + y * stride, width * step].bytes.each_slice(step).map { |b, g, r| [r, g, b] }
    end
    height.positive? ? rows.reverse : rows
  end

  def render(azimuth = -45, elevation = -45)
    path = File.join(ZEV_TEST_ROOT, 'preview.bmp')
    assert_equal true, ZEV_Bridge.preview_render(path, azimuth, elevation)
    read_bmp(path)
  end

  def drawn(rows) = rows.flatten(1).reject { |p| p == [255, 255, 255] }

  def extent(rows)
    xs = []
    ys = []
    rows.each_with_index do |row, y|
      row.each_with_index do |p, x|
        next if p == [255, 255, 255]

        xs << x
        ys << y
      end
    end
    [xs.min, ys.min, xs.max, ys.max]
  end

  def test_streamed_cube_shows_three_lit_greys_centred
    stream_cube(0xC8C8C8, s: 30.0, at: [100, 200, -50])
    assert_equal 12, ZEV_Bridge.preview_info[:triangles]
    rows = render
    assert_equal [160, 160], [rows.first.size, rows.size]
    counts = drawn(rows).tally
    counts.each_key { |r, g, b| assert(r == g && g == b, 'every face is a grey') }
    levels = counts.select { |_, n| n > 300 }.keys.map(&:first).sort
    assert_equal 3, levels.size, "three lit faces: #{counts.sort_by { -_2 }.first(5)}"
    assert levels.each_cons(2).all? { |a, b| b - a > 8 }, "distinct greys #{levels}"
    l, t, r, b = extent(rows)
    assert_in_delta 79.5, (l + r) / 2.0, 2.0
    assert_in_delta 79.5, (t + b) / 2.0, 2.0
    # Seen from below and upside down, still in the middle (perspective leans it a little).
    l, t, r, b = extent(render(-45, -150))
    assert_in_delta 79.5, (l + r) / 2.0, 4.0
    assert_in_delta 79.5, (t + b) / 2.0, 4.0
  end

  def test_face_buffer_rules
    v = [[0, 0, 0], [4, 0, 0], [0, 4, 0], [9, 9, 9]]
    @z.dll_call_start_new_face(nil)
    2.times { |i| assert_nil @z.dll_call_add_vertex_full(*v[i], 0, 0, 1) }
    assert_equal true, @z.dll_call_add_face(0x0000FF)
    assert_equal 0, ZEV_Bridge.preview_info[:triangles], 'two vertices make no face'
    @z.dll_call_add_vertex_full(*v[2], 0, 0, 1)
    @z.dll_call_add_vertex_full(*v[3], 0, 0, 1) # a fourth is ignored
    @z.dll_call_add_face(0x0000FF)
    @z.dll_call_add_face(0x00FF00) # without a new face: the same triangle again, in the new colour
    info = ZEV_Bridge.preview_info
    assert_equal [0x0000FF, 0x00FF00], info[:colours]
    # Edges go to the component; with no active imager everything is accepted and dropped.
    assert_equal true, @z.dll_call_add_edge(0, 0, 0, 1, 1, 1)
    assert_equal 1, ZEV_Bridge.preview_info[:lines]
    ZEV_Bridge.preview_close
    assert_equal true, @z.dll_call_add_face(0xFFFFFF)
    assert_equal true, @z.dll_call_add_edge(0, 0, 0, 1, 1, 1)
  end

  def test_dark_selection_faces_are_tinted_towards_the_highlight
    face = lambda do |colour|
      @z.dll_call_start_new_face(0)
      [[0, 0, 0], [1, 0, 0], [0, 1, 0]].each { |p| @z.dll_call_add_vertex_full(*p, 0, 0, 1) }
      @z.dll_call_add_face(colour)
    end
    ZEV_Bridge.preview_selection_loading(true)
    # [face colour, highlight (nil: the default yellow), drawn colour]
    [[0xC8C8C8, nil, 0xC8C8C8],        # light faces keep their colour
     [0xFFFFFF, 0x0000FF, 0xFFFFFF],   # white stays white
     [0x81FF81, nil, 0x81FF81],        # 129 in every channel is light
     [0x80FFFF, nil, 0x56FFFF],        # one channel of 128 is enough to tint the face
     [0x000000, nil, 0x005555],        # dark ones move a third of the way: (85, 85, 0)
     [0x808080, nil, 0x56AAAA],        # 128 is not above 128
     [0x10FF20, 0xFF0000, 0x5FAA16],   # each channel on its own, truncated towards zero
     [0x000000, 0x0000FF, 0x000055]].each do |colour, highlight, want|
      Sketchup.active_model.rendering_options['HighlightColor'] = highlight
      face.call(colour)
      assert_equal want, ZEV_Bridge.preview_info[:selection_colours].last, format('%06X under %p', colour, highlight)
    end
    @z.dll_call_add_edge(0, 0, 0, 1, 0, 0)
    ZEV_Bridge.preview_selection_loading(false)
    face.call(0xFFFFFF)
    info = ZEV_Bridge.preview_info
    assert_equal [8, 1, 1, 0], info.values_at(:selection_triangles, :selection_lines, :triangles, :lines)
    assert_equal [0xE1E1E1], info[:colours], 'a white component face is drawn 225 grey'
  end

  def test_bad_geometry_is_refused_or_skipped
    nan = Float::NAN
    inf = Float::INFINITY
    lines = debug_lines_during do
      [[[nan, 0, 0], [1, 0, 0], [0, 1, 0]],            # not a number
       [[0, 0, 0], [inf, 0, 0], [0, 1, 0]],            # infinite
       [[0, 0, 0], ['1e999', 0, 0], [0, 1, 0]],        # infinite, written as text
       [[1, 1, 1], [1, 1, 1], [1, 1, 1]],              # no area
       [[0, 0, 0], [1, 1, 1], [3, 3, 3]]].each do |tri| # on a line
        @z.dll_call_start_new_face(0)
        tri.each { |p| @z.dll_call_add_vertex_full(*p, 0, 0, 1) }
        assert_equal true, @z.dll_call_add_face(0x808080)
      end
      @z.dll_call_add_edge(nan, 0, 0, 1, 1, 1)
    end
    info = ZEV_Bridge.preview_info
    assert_equal [0, 5, 1], info.values_at(:triangles, :refused_faces, :refused_lines)
    assert lines.any? { |l| l.include?('Preview face refused') }, lines.join("\n")
    # Colours beyond 24 bits keep their low three bytes; a colour that is no number is refused.
    stream_cube(0x1_00FF_0000 + 0x20, s: 2.0)
    assert_equal [0xFF0020], ZEV_Bridge.preview_info[:colours].uniq
    assert_raises(TypeError) { @z.dll_call_add_face(Object.new) }
    @z.dll_call_start_new_face(0)
    assert_raises(TypeError) { @z.dll_call_add_vertex_full(:x, 0, 0, 0, 0, 1) }
    # Vertices past the third never pile up: a long run changes nothing and returns at once.
    @z.dll_call_start_new_face(0)
    200_000.times { @z.dll_call_add_vertex_full(1.0, 2.0, 3.0, 0.0, 0.0, 1.0) }
    assert_equal 12, ZEV_Bridge.preview_info[:triangles]
    # Edges without faces still draw, and the picture holds the cube.
    @z.dll_call_add_edge(-5, -5, -5, 10, 10, 10)
    refute_empty drawn(render)
  end

  def test_aim_parameters
    { 's' => [0, 0, 1], 'z+' => [0, 0, 1], 'z-' => [0, 0, -1], 'x+' => [1, 0, 0], 'x-' => [-1, 0, 0],
      'y+' => [0, 1, 0], 'y-' => [0, -1, 0], 'Z+' => [0, 0, 0], 'up' => [0, 0, 0], '' => [0, 0, 0] }.each do |aim, want|
      out = [7.0, 7.0, 7.0, 99.0].pack('E4')
      assert_equal true, @z.dll_call_get_aim_parameters(aim, out)
      assert_equal want + [99.0], out.unpack('E4'), aim
    end
    assert_raises(ArgumentError) { @z.dll_call_get_aim_parameters('x+', 'short') }
    assert_raises(FrozenError) { @z.dll_call_get_aim_parameters('x+', ([0.0] * 3).pack('E3').freeze) }
    assert_raises(TypeError) { @z.dll_call_get_aim_parameters('x+', nil) }
  end
end
