# Values crossing the boundary: the module's reading of Ruby values and the values it makes.
require 'support/zev_test_helper'

class TestValues < Minitest::Test
  include ZevTestHelpers

  TO_MODULE = [
    # kind, Ruby value, what the module reads
    [:string, nil, ''], [:string, 'text', 'text'], [:string, false, 'false'], [:string, true, 'true'],
    [:string, 1e-8, '0'], [:string, -1e-8, '0'], [:string, Float::NAN, '0'], [:string, 0.1, '0.1'],
    [:string, 1.0 / 3, '0.333333333'], [:string, 12_345_678_912.5, '1.23456789e+10'], [:string, 42, '42'],
    [:string, -7, '-7'], [:string, 2**32 + 5, '5'], [:string, 2**31, '-2147483648'], [:string, 2**100 + 3, '3'],
    [:string, :sym, 'sym'], [:string, [1, 'a'], '[1, "a"]'], [:string, Geom::Point3d.new(1, 2, 3), 'Point3d(1.0, 2.0, 3.0)'],
    [:int, nil, 0], [:int, false, 0], [:int, true, 1], [:int, '12abc', 12], [:int, 'abc', 0], [:int, 3.9, 3],
    [:int, -3.9, -3], [:int, 2**32 + 5, 5], [:int, 2**40, 0], [:int, -2, -2],
    [:bool, '0', false], [:bool, '1', true], [:bool, 'yes', false], [:bool, 2, true], [:bool, nil, false],
    [:bool, 0.4, false], [:bool, true, true],
    [:double, nil, 0.0], [:double, '2.5x', 2.5], [:double, 3, 3.0], [:double, 2**70, 2.0**70], [:double, 1.25, 1.25],
    [:colorref, nil, 0], [:colorref, '#FF0000', 0x0000FF], [:colorref, '#12', 0x12], [:colorref, 'rgb(0,255,0)', 0x00FF00],
    [:colorref, 'rgb(255)', 0], [:colorref, 'rgb(1,2)', 1], [:colorref, 'RGB(255,0,0)', 0], [:colorref, '16711680', 0xFF0000],
    [:colorref, Sketchup::Color.new(10, 20, 30), 30 << 16 | 20 << 8 | 10], [:colorref, 0x123456, 0x123456],
    [:colorref, 2**33 + 7, 7],
    [:fpt, Geom::Point3d.new(1, 2, 3), [1.0, 2.0, 3.0]], [:fpt, Geom::Vector3d.new(0, 0, -1), [0.0, 0.0, -1.0]],
    [:fpt, [1, 2, 3], [0.0, 0.0, 0.0]], [:fpt, nil, [0.0, 0.0, 0.0]]
  ].freeze

  def test_ruby_values_read_by_the_module
    TO_MODULE.each do |kind, value, expected|
      got = ZEV_Bridge.convert(kind, value)
      assert_equal expected, got, "#{kind} of #{value.inspect}"
    end
  end

  def test_a_non_point_is_reported_as_a_developer_error
    lines = debug_lines_during { ZEV_Bridge.convert(:fpt, [1, 2, 3]) }
    assert(lines.any? { |l| l.end_with?('*** ERROR: pt is not a SketchUp point: Array') }, lines.inspect)
  end

  def test_module_values_made_for_ruby
    assert_equal 2**31 - 1, ZEV_Bridge.to_ruby(:int, 2**31 - 1)
    assert_equal(-2**31, ZEV_Bridge.to_ruby(:int, -2**31))
    assert_kind_of Integer, ZEV_Bridge.to_ruby(:int, 2**30)
    assert_equal 0.5, ZEV_Bridge.to_ruby(:double, 0.5)
    assert_equal true, ZEV_Bridge.to_ruby(:bool, 'x' == 'x')
    assert_equal false, ZEV_Bridge.to_ruby(:bool, 0)
    s = ZEV_Bridge.to_ruby(:string, "bytes\u00e9")
    assert_equal "bytes\u00e9".b, s.b
    p = ZEV_Bridge.to_ruby(:fpt, [1.5, -2, 3])
    assert_instance_of Geom::Point3d, p
    assert_equal [1.5, -2.0, 3.0], p.to_a
  end

  def test_class_names_of_values
    { 5 => 'Integer', 2**80 => 'Integer', 1.5 => 'Float', nil => 'NilClass', :s => 'Symbol', 'x' => 'String' }.each do |v, name|
      assert_equal name, ZEV_Bridge.convert(:class_name, v)
    end
  end

  def test_save_type_letters
    { 'global' => 1, 'profile' => 2, 'database' => 3, 'option' => 4, 'non_database' => 5, 'Profile' => 2, '' => 2 }
      .each { |text, type| assert_equal type, ZEV_Bridge.save_type('sx', text), text }
    lines = debug_lines_during { ZEV_Bridge.save_type('scomm_x', 'Profile') }
    assert(lines.any? { |l| l.include?('*** ERROR: Save type not know for: scomm_x: Profile') }, lines.inspect)
  end

  def test_conversions_under_gc_stress
    with_gc_stress do
      TO_MODULE.first(20).each { |kind, value, expected| assert_equal expected, ZEV_Bridge.convert(kind, value) }
      assert_equal [1.0, 2.0, 3.0], ZEV_Bridge.to_ruby(:fpt, [1, 2, 3]).to_a
      assert_equal 'x' * 1000, ZEV_Bridge.to_ruby(:string, 'x' * 1000)
    end
  end
end
