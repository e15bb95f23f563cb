# The host's model as the module reads it through Ruby.
require 'support/zev_test_helper'

class TestModel < Minitest::Test
  include ZevTestHelpers

  def teardown = Sketchup.active_model = nil

  def test_without_a_model
    Sketchup.active_model = nil
    assert_equal '', ZEV_Bridge.model(:path, nil)
    assert_equal [0, 0], ZEV_Bridge.model(:viewport, nil)
    assert_equal 0.0, ZEV_Bridge.model(:fov, nil)
    assert_equal [0.0, 0.0, 0.0], ZEV_Bridge.model(:eye, nil)
    assert_equal 0xFFFFFF, ZEV_Bridge.model(:front, nil)
    assert_equal 0xFFFFFF, ZEV_Bridge.model(:back, nil)
    assert_nil ZEV_Bridge.model(:material, 'Brick')
    assert_equal 0x123456, ZEV_Bridge.model(:option, 'EdgeColor') # the caller's default
  end

  def test_with_a_model
    model = Sketchup::Model.new('C:\\models\\house.skp')
    model.active_view.vpwidth = 800
    model.active_view.vpheight = 600
    model.active_view.camera = Sketchup::Camera.new(Geom::Point3d.new(1, 2, 3), Geom::Point3d.new(1, 12, 3),
                                                    Geom::Vector3d.new(0, 0, 1))
    brick = model.materials.add('Brick', Sketchup::Material.new('Brick'))
    chair = model.definitions.add('Chair', Sketchup::ComponentDefinition.new('Chair'))
    model.rendering_options['FaceFrontColor'] = Sketchup::Color.new(200, 100, 50)
    Sketchup.active_model = model

    assert_equal 'C:\\models\\house.skp', ZEV_Bridge.model(:path, nil)
    assert_equal [800, 600], ZEV_Bridge.model(:viewport, nil)
    assert_equal 35.0, ZEV_Bridge.model(:fov, nil)
    assert_equal [1.0, 2.0, 3.0], ZEV_Bridge.model(:eye, nil)
    assert_equal [0.0, 0.0, 1.0], ZEV_Bridge.model(:up, nil)
    assert_equal [0.0, 1.0, 0.0], ZEV_Bridge.model(:direction, nil)
    assert_same brick, ZEV_Bridge.model(:material, 'Brick')
    assert_same chair, ZEV_Bridge.model(:definition, 'Chair')
    assert_nil ZEV_Bridge.model(:definition, 'Table')
    assert_equal 50 << 16 | 100 << 8 | 200, ZEV_Bridge.model(:front, nil)
    assert_equal 0xFFFFFF, ZEV_Bridge.model(:back, nil) # the key is missing
  end

  def test_a_model_that_lacks_a_method_is_reported
    Sketchup.active_model = Object.new
    lines = debug_lines_during { assert_equal '', ZEV_Bridge.model(:path, nil) }
    assert(lines.any? { |l| l.include?("*** ERROR: Cannot run function - not defined: 'path' for Object") }, lines.inspect)
  end

  def test_entity_attributes
    face = Sketchup::Face.new
    face.set_attribute('zev_sign', 'width', 12)
    face.set_attribute('zev_sign', 'name', 'Front door')
    face.set_attribute('zev_sign', 'lit', true)
    assert_equal 12, ZEV_Bridge.attribute(:int, face, 'zev_sign', 'width', 5)
    assert_equal 5, ZEV_Bridge.attribute(:int, face, 'zev_sign', 'height', 5) # the default comes back
    assert_equal 'Front door', ZEV_Bridge.attribute(:string, face, 'zev_sign', 'name', '')
    assert_equal true, ZEV_Bridge.attribute(:bool, face, 'zev_sign', 'lit', false)
    assert_equal 12.0, ZEV_Bridge.attribute(:double, face, 'zev_sign', 'width', 0.0)
    assert_equal :dflt, ZEV_Bridge.attribute(:value, face, 'other', 'x', :dflt)
    # A nil entity gives the type's zero, not the caller's default.
    { int: 0, string: '', bool: false, double: 0.0, value: nil }.each do |kind, zero|
      if zero.nil?
        assert_nil ZEV_Bridge.attribute(kind, nil, 'zev_sign', 'width', 5)
      else
        assert_equal zero, ZEV_Bridge.attribute(kind, nil, 'zev_sign', 'width', 5), kind
      end
    end
  end

  def test_reads_under_gc_stress
    model = Sketchup::Model.new('C:\\m.skp')
    model.materials.add('Stone', Sketchup::Material.new('Stone'))
    Sketchup.active_model = model
    with_gc_stress do
      assert_equal 'C:\\m.skp', ZEV_Bridge.model(:path, nil)
      assert_equal 'Stone', ZEV_Bridge.model(:material, 'Stone').name
    end
  end
end
