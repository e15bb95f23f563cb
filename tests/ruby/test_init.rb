# dll_call_init: identity by name, framework names, length units; the application strings.
require 'support/zev_test_helper'

class TestInit < Minitest::Test
  include ZevTestHelpers

  def setup
    @z = ZEV_VosTools.new
  end

  def app = ZEV_Bridge.application

  def test_length_units_and_out_of_range_ones
    assert @z.dll_call_init('', '', 'VosTools', 0, '17')
    [[0, 1], [1, 0], [2, 11], [3, 12], [4, 10], [5, 10], [-1, 10], [99, 10], [0, 1], [7, 1]].each do |host, code|
      assert_equal true, @z.dll_call_init('', '', 'VosTools', host, '17')
      assert_equal code, app[:length_unit], "host unit #{host}"
      assert_equal code, app[:units_code], "host unit #{host}"
    end
  end

  def test_identity_framework_names_and_registry_key
    @z.dll_call_init('Host.', 'unused', 'Kwo Studio', '3', '23')
    a = app
    assert_equal 'Kwo Studio', a[:name]
    assert_equal 11, a[:number]
    assert_equal 'KwoStudio', a[:product_name]
    assert_equal 'KwoStudio', a[:app_name]
    assert_equal 'KwoStudio', a[:profile_name]
    assert_equal 'Helvane Studio', a[:registry_key]
    assert_equal 'Host.', a[:ruby_prefix]
    assert_equal '23', a[:host_version]
    assert_equal 'VosTools\\Debug', a[:debug_folder]
    assert_equal 12, a[:length_unit]
    assert_equal 'QD28t', @z.dll_call_get_application_string('application_build')
    assert_equal 'Kwo Studio', @z.dll_call_get_application_string('application_name')
    assert_equal '11', @z.dll_call_get_application_string('version_version')
    assert_equal '', @z.dll_call_get_application_string('no such key')
  end

  def test_blanks_become_underscores_and_quillo_only_in_exact_case
    @z.dll_call_init('', '', 'Cavrel 5D', 0, '17')
    assert_equal 'Cavrel_5D', app[:app_name]
    @z.dll_call_init('', '', 'QuilloTools', 0, '17')
    assert_equal 'quillo', app[:product_code]
    assert_equal 'QD28quillo', @z.dll_call_get_application_string('application_build')
    @z.dll_call_init('', '', 'VosTools', 0, '17')
    @z.dll_call_init('', '', 'quillotools', 0, '17') # unknown: the record stays
    assert_equal 'VosTools', app[:name]
    assert_equal 'vos', app[:product_code]
  end

  def test_unknown_application_is_reported_and_start_up_goes_on
    @z.dll_call_init('', '', 'Lumivex Zyn', 0, '17')
    lines = debug_lines_during { assert_equal true, @z.dll_call_init('', '', 'Nobody Here', 1, '18') }
    assert(lines.any? { |l| l.include?('*** ERROR: Cannot find application_data for: Nobody Here') }, lines.inspect)
    assert_equal 'Lumivex Zyn', app[:name]
    assert_equal '18', app[:host_version]
    assert_equal 0, app[:length_unit]
  end

  def test_arguments_go_through_the_conversions
    assert_equal true, @z.dll_call_init(nil, nil, 'VosTools', nil, 17)
    assert_equal '17', app[:host_version]
    assert_equal 1, app[:length_unit]
    error = assert_raises(TypeError) { @z.dll_call_init('', '', 'VosTools', [1], '17') }
    assert_match(/Array/, error.message)
  end

  def test_gc_stress_during_init
    with_gc_stress do
      3.times { assert @z.dll_call_init('ZevHostScripts.', '', 'VosTools', 2, '17') }
      assert_equal 'VosTools', @z.dll_call_get_application_string('application_name')
    end
  end
end
