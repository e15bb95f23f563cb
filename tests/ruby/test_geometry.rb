# Geometry from Ruby: Bezier points into an Array, and the up and in vectors written into
# packed Strings, with the checks on those Strings.
require 'support/zev_test_helper'

class TestGeometry < Minitest::Test
  include ZevTestHelpers

  Curve = Struct.new(:pt1, :pt2, :control1, :control2)

  def setup = @z = ZEV_VosTools.new

  def pt(*a) = Geom::Point3d.new(*a)
  def packed(*a) = a.pack('E3')

  def curve = Curve.new(pt(0, 0, 0), pt(6, -1, 2), pt(1, 3, -2), pt(4, 5, 7))

  def direct(c, t)
    s = 1 - t
    w = [s**3, 3 * s * s * t, 3 * s * t * t, t**3]
    [c.pt1, c.control1, c.control2, c.pt2].zip(w).map { |p, k| p.to_a.map { |v| v * k } }.transpose.map(&:sum)
  end

  def test_bezier_points_replace_the_array
    points = [:old, :older]
    assert_equal true, @z.dll_call_get_bezier_pts(curve, 4, points)
    assert_equal 5, points.size
    points.each_with_index do |p, i|
      assert_kind_of Geom::Point3d, p
      direct(curve, i / 4.0).zip(p.to_a).each { |want, got| assert_in_delta want, got, 1e-9 }
    end
    @z.dll_call_get_bezier_pts(curve, -1, points)
    assert_empty points
    with_gc_stress { @z.dll_call_get_bezier_pts(curve, 3, points) }
    assert_equal 4, points.size
    assert_equal true, @z.dll_call_get_bezier_curves(nil, nil)
  end

  def test_bezier_bad_arguments
    assert_raises(TypeError) { @z.dll_call_get_bezier_pts(curve, 2, 'not an array') }
    assert_raises(FrozenError) { @z.dll_call_get_bezier_pts(curve, 2, [].freeze) }
    assert_raises(ArgumentError) { @z.dll_call_get_bezier_pts(curve, 10**8, []) }
  end

  def test_up_and_in_vectors_for_the_worked_examples
    [
      [[0, 1, 0], [0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 0, 1]],
      [[1, 0, 0], [0, 0, 0], [0, 1, 0], [-1, -1, 0], [0, 0, 1]],
      [[-1, 0, 0], [0, 0, 0], [1, 0, 0], [0, -1, 0], [0, 0, 1]],
      [[1, 0, 0], [0, 0, 0], [0, 0, 1], [1, 0, 0], [0, 0, 0.5]]
    ].each do |p1, p2, p3, want_in, want_up|
      inside = packed(9, 9, 9) + 'tail'
      up = packed(9, 9, 9)
      assert_equal true, @z.dll_call_get_up_and_in_vectors(packed(*p1), packed(*p2), packed(*p3), inside, up)
      inside.unpack('E3').zip(want_in).each { |got, want| assert_in_delta want, got, 1e-9, p3.inspect }
      up.unpack('E3').zip(want_up).each { |got, want| assert_in_delta want, got, 1e-9, p3.inspect }
      assert_equal 'tail', inside.byteslice(24, 4)
    end
  end

  def test_packed_strings_are_checked_before_anything_is_written
    good = packed(0, 1, 0)
    inside = packed(7, 7, 7)
    up = packed(7, 7, 7)
    [
      [TypeError, [nil, good, good, inside, up]],
      [TypeError, [good, 12, good, inside, up]],
      [ArgumentError, [good, good, 'short', inside, up]],
      [ArgumentError, [good, good, good, inside, 'x' * 23]],
      [FrozenError, [good, packed(0, 0, 0), packed(1, 0, 0), inside, packed(0, 0, 0).freeze]]
    ].each do |error, args|
      assert_raises(error) { @z.dll_call_get_up_and_in_vectors(*args) }
      assert_equal [7.0, 7.0, 7.0], inside.unpack('E3'), error.name
    end
    # A String that shares its buffer with another is written on its own copy.
    source = packed(5, 5, 5) * 4
    shared = source[0, 48]
    @z.dll_call_get_up_and_in_vectors(packed(0, 1, 0), packed(0, 0, 0), packed(1, 0, 0), shared, packed(0, 0, 0))
    assert_equal [5.0, 5.0, 5.0], source.unpack('E3')
  end
end
