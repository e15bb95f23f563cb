# Settings from Ruby: declaring, reading and writing them, the Hash of all settings, the reset
# for a new model, persistence into a second ruby process, and any INI file.
require 'rbconfig'
require 'support/zev_test_helper'

ENV['ZEV_APPDATA'] = 'C:\\AppData'

class TestSettings < Minitest::Test
  include ZevTestHelpers

  def setup
    @z = ZEV_VosTools.new
    @z.dll_call_init('', '', 'VosTools', 0, '17')
  end

  def profile_text
    File.binread(c_path('C:\\AppData\\Quorvane Systems\\Profile.ini'))
  end

  # Runs Ruby code in a new process with the same folders, after loading the extension.
  def in_second_process(code)
    stand_in = File.expand_path('support/sketchup.rb', __dir__)
    script = "require #{stand_in.dump}; require 'ZEV_VosTools_22_2015'; " \
             "z = ZEV_VosTools.new; z.dll_call_init('', '', 'VosTools', 0, '17'); #{code}"
    out = IO.popen([RbConfig.ruby, *$LOAD_PATH.grep(/ruby\z/).flat_map { |d| ['-I', d] }, '-e', script],
                   err: %i[child out], &:read)
    assert $?.success?, out
    out
  end

  def test_declare_read_and_write_each_type
    assert_nil @z.dll_call_preset_global_int('iruby_count', 'p', 5, 0)
    assert_nil @z.dll_call_preset_global_bool('bruby_on', 'g', true, 0)
    assert_nil @z.dll_call_preset_global_double('rruby_ratio', 'n', 0.25, 0)
    assert_nil @z.dll_call_preset_global_String('sruby_name', 'd', 'first', 0)
    assert_nil @z.dll_call_preset_global_COLORREF('cruby_back', 'o', 0x0080FF, 0)
    assert_equal 5, @z.dll_call_get_global_int('iruby_count')
    assert_equal true, @z.dll_call_get_global_bool('bruby_on')
    assert_equal 0.25, @z.dll_call_get_global_double('rruby_ratio')
    assert_equal 'first', @z.dll_call_get_global_String('sruby_name')
    assert_equal 0x0080FF, @z.dll_call_get_global_COLORREF('cruby_back')

    assert_nil @z.dll_call_set_global_int('iruby_count', 12)
    assert_equal true, @z.dll_call_set_global_bool('bruby_on', false)
    assert_equal true, @z.dll_call_set_global_double('rruby_ratio', 1.0 / 3)
    assert_equal true, @z.dll_call_set_global_String('sruby_name', "two\nlines")
    assert_equal true, @z.dll_call_set_global_COLORREF('cruby_back', '#ff0000')
    assert_equal 12, @z.dll_call_get_global_int('iruby_count')
    assert_equal false, @z.dll_call_get_global_bool('bruby_on')
    assert_in_delta 1.0 / 3, @z.dll_call_get_global_double('rruby_ratio'), 1e-15
    assert_equal "two\nlines", @z.dll_call_get_global_String('sruby_name')
    assert_equal 0x0000FF, @z.dll_call_get_global_COLORREF('cruby_back')

    text = profile_text
    assert_includes text, "iruby_count=12\r\n"
    assert_includes text, "rruby_ratio=0.333333333\r\n"
    refute_includes text, 'sruby_name' # kept with the model, not in the profile
  end

  def test_save_types_keywords_and_display_strings
    @z.dll_call_preset_global_String('sruby_kind_p', 'p', '', 0)
    @z.dll_call_preset_global_String('sruby_kind_d', 'd', '', 0)
    @z.dll_call_preset_global_String('sruby_kind_x', 'x', '', 0) # unknown letter: the profile
    @z.dll_call_preset_global_String('sruby_kind_upper', 'P', '', 0)
    @z.dll_call_preset_global_String('sruby_kind_g', 'g', '', 0)
    assert_equal 'up', @z.dll_call_get_global_save_type('sruby_kind_p')
    assert_equal 'd', @z.dll_call_get_global_save_type('sruby_kind_d')
    assert_equal 'up', @z.dll_call_get_global_save_type('sruby_kind_x')
    assert_equal 'up', @z.dll_call_get_global_save_type('sruby_kind_upper')
    assert_equal 'n', @z.dll_call_get_global_save_type('sruby_kind_g')
    assert_equal 'u', @z.dll_call_get_global_save_type('snever_used_anywhere')

    assert_nil @z.dll_call_get_global_keyword('snever_used_anywhere')
    assert_equal 'global snever_used_anywhere not defined',
                 @z.dll_call_get_global_display_string('snever_used_anywhere')
    assert_equal 'u', @z.dll_call_get_global_save_type('snever_used_anywhere') # still unknown

    @z.dll_call_preset_global_int('iruby_project_width', 'g', 40, 0)
    assert_equal '', @z.dll_call_get_global_keyword('iruby_project_width')
    assert_equal 'Project width = 40', @z.dll_call_get_global_display_string('iruby_project_width')
    assert_equal 'Project width', @z.dll_call_get_global_keyword('iruby_project_width')
  end

  def test_wrong_letters_warn_and_bool_stops
    lines = debug_lines_during do
      assert_equal false, @z.dll_call_get_global_bool('iruby_not_bool')
    end
    assert(lines.any? { |l| l.include?("Boolean variable names should start with 'b': iruby_not_bool") }, lines)
    assert_equal 'u', @z.dll_call_get_global_save_type('iruby_not_bool') # nothing was made

    lines = debug_lines_during { assert_equal true, @z.dll_call_set_global_bool('iruby_as_bool', 1) }
    assert(lines.any? { |l| l.include?("Boolean variable names should start with 'b': iruby_as_bool") }, lines)
    assert_equal 1, @z.dll_call_get_global_int('iruby_as_bool') # the store still took it

    lines = debug_lines_during { assert_equal 0, @z.dll_call_get_global_int('bruby_flag') }
    text = lines.join("\n")
    assert_includes text, "Integer variable names should start with 'i': 'bruby_flag'\n\nCalled from: ["
    assert_includes text, 'test_settings.rb' # the Ruby call stack
    lines = debug_lines_during { @z.dll_call_preset_global_String('sruby_bad_type', nil, 'x', 0) }
    assert(lines.any? { |l| l.include?('Save type not know for: sruby_bad_type') }, lines)
    assert_equal 'up', @z.dll_call_get_global_save_type('sruby_bad_type')
  end

  def test_set_global_value_by_first_letter
    @z.dll_call_set_global_value('bruby_value', 1)
    @z.dll_call_set_global_value('cruby_value', 'rgb(1,2,3)')
    @z.dll_call_set_global_value('iruby_value', '42')
    @z.dll_call_set_global_value('rruby_value', 2)
    @z.dll_call_set_global_value('sruby_value', 7)
    assert_nil @z.dll_call_set_global_value('xruby_value', 1)
    assert_nil @z.dll_call_set_global_value('', 1)
    all = @z.dll_call_get_globals(false, true)
    assert_equal true, all['bruby_value']
    assert_equal 0x030201, all['cruby_value']
    assert_equal 42, all['iruby_value']
    assert_equal 2.0, all['rruby_value']
    assert_equal '7', all['sruby_value']
    refute all.key?('xruby_value')
    assert_equal 'u', @z.dll_call_get_global_save_type('xruby_value')
  end

  def test_globals_hash_filters_and_order
    @z.dll_call_preset_global_int('iruby_hash_model', 'd', 3, 0)
    @z.dll_call_preset_global_int('iruby_hash_option', 'o', 4, 0)
    @z.dll_call_preset_global_int('iruby_hash_profile', 'p', 5, 0)
    @z.dll_call_set_global_int('iruby_hash_set', 6)
    @z.dll_call_get_global_String('pruby_hash_point') # a point setting, made by its letter
    all = with_gc_stress { @z.dll_call_get_globals(false, false) }
    assert_equal all.keys.sort, all.keys
    assert_equal 3, all['iruby_hash_model']
    assert all.key?('pruby_hash_point')
    assert_nil all['pruby_hash_point'] # points are listed as nil
    model = @z.dll_call_get_globals(true, false)
    assert_equal 3, model['iruby_hash_model']
    assert_equal 4, model['iruby_hash_option']
    refute model.key?('iruby_hash_profile')
    set = @z.dll_call_get_globals(false, true)
    assert_equal 6, set['iruby_hash_set']
    refute set.key?('iruby_hash_model')
  end

  def test_reset_for_a_new_model
    @z.dll_call_preset_global_int('iruby_reset_model', 'd', 3, 0)
    @z.dll_call_preset_global_String('sruby_reset_option', 'o', 'dflt', 0)
    @z.dll_call_preset_global_int('iruby_reset_profile', 'p', 5, 0)
    @z.dll_call_set_global_int('iruby_reset_model', 30)
    @z.dll_call_set_global_String('sruby_reset_option', 'changed')
    @z.dll_call_set_global_int('iruby_reset_profile', 50)
    assert_nil @z.dll_call_reset_globals
    assert_equal 3, @z.dll_call_get_global_int('iruby_reset_model')
    assert_equal 'dflt', @z.dll_call_get_global_String('sruby_reset_option')
    assert_equal 50, @z.dll_call_get_global_int('iruby_reset_profile')
  end

  def test_settings_survive_into_a_second_process
    @z.dll_call_preset_global_int('iruby_persist_count', 'p', 1, 0)
    @z.dll_call_preset_global_double('rruby_persist_ratio', 'p', 1.0, 0)
    @z.dll_call_preset_global_String('sruby_persist_text', 'n', '', 0)
    @z.dll_call_preset_global_COLORREF('cruby_persist_color', 'p', 0, 0)
    @z.dll_call_preset_global_String('sruby_persist_model', 'd', 'model default', 0)
    @z.dll_call_set_global_int('iruby_persist_count', 41)
    @z.dll_call_set_global_double('rruby_persist_ratio', 2.0 / 3)
    @z.dll_call_set_global_String('sruby_persist_text', " blank, \"quoted\" and\r\nbroken ")
    @z.dll_call_set_global_COLORREF('cruby_persist_color', 0x123456)
    @z.dll_call_set_global_String('sruby_persist_model', 'model value')

    out = in_second_process(<<~RUBY)
      z.dll_call_preset_global_int('iruby_persist_count', 'p', 1, 0)
      z.dll_call_preset_global_double('rruby_persist_ratio', 'p', 1.0, 0)
      z.dll_call_preset_global_String('sruby_persist_text', 'n', '', 0)
      z.dll_call_preset_global_COLORREF('cruby_persist_color', 'p', 0, 0)
      z.dll_call_preset_global_String('sruby_persist_model', 'd', 'model default', 0)
      p [z.dll_call_get_global_int('iruby_persist_count'), z.dll_call_get_global_double('rruby_persist_ratio'),
         z.dll_call_get_global_String('sruby_persist_text'), z.dll_call_get_global_COLORREF('cruby_persist_color'),
         z.dll_call_get_global_String('sruby_persist_model')]
      z.dll_call_set_global_int('iruby_persist_count', 42)
    RUBY
    values = eval(out.lines.last) # rubocop:disable Security/Eval
    assert_equal [41, 0.666666667, " blank, \"quoted\" and\r\nbroken ", 0x123456, 'model default'], values
    # What the second process wrote is what this one reads once it looks again.
    assert_includes profile_text, "iruby_persist_count=42\r\n"
  end

  def test_any_ini_file
    dir = c_path('C:\\Data')
    FileUtils.mkdir_p(dir)
    file = 'C:\\Data\\options.ini'
    assert_equal 'dflt', @z.dll_call_getini('Paths', 'Last', 'dflt', file)
    assert_nil @z.dll_call_putini('Paths', 'Last', 'C:\\Models\\house.skp', file)
    assert_nil @z.dll_call_putini('paths', 'Count', '3', file)
    assert_nil @z.dll_call_putini('Other', 'Multi', "a\nb", file)
    assert File.binread(File.join(dir, 'options.ini'))
               .start_with?("[Paths]\r\nLast=C:\\Models\\house.skp\r\nCount=3\r\n[Other]\r\nMulti=")
    assert_equal 'C:\\Models\\house.skp', @z.dll_call_getini('PATHS', 'last', 'dflt', file)
    assert_equal "a\nb", @z.dll_call_getini('Other', 'Multi', '', file)
    assert_equal 'dflt', @z.dll_call_getini('Paths', 'none', 'dflt', 'C:\\Data\\missing.ini')

    # An empty file name is the application's own file, in the Windows folder, both ways.
    @z.dll_call_putini('Globals', 'sruby_from_app', 'app value', '')
    assert_equal 'app value', @z.dll_call_getini('Globals', 'sruby_from_app', '', '')
    assert File.exist?(c_path('C:\\Windows\\VosTools'))
    # A declared text setting the profile does not hold comes from that file.
    @z.dll_call_preset_global_String('sruby_from_app', 'p', 'dflt', 0)
    assert_equal 'app value', @z.dll_call_get_global_String('sruby_from_app')

    # A file in a folder that does not exist is not made, and nothing fails.
    assert_nil @z.dll_call_putini('S', 'k', 'v', 'C:\\NoFolder\\x.ini')
    refute File.exist?(c_path('C:\\NoFolder'))
  end

  def test_unit_and_default_settings
    assert_equal true, @z.dll_call_set_unit(2)
    assert_equal 11, ZEV_Bridge.application[:length_unit] # millimetres
    assert_equal true, @z.dll_call_set_unit(7)            # not a unit: unchanged
    assert_equal 11, ZEV_Bridge.application[:length_unit]
    assert_equal false, @z.dll_call_load_default_settings
  end

  def test_wrong_ruby_arguments_raise_rubys_errors
    assert_raises(TypeError) { @z.dll_call_set_global_int('iruby_bad_arg', {}) }
    assert_raises(TypeError) { @z.dll_call_preset_global_double('rruby_bad_arg', 'p', [], 0) }
    assert_equal 'u', @z.dll_call_get_global_save_type('rruby_bad_arg')
  end

  def test_zero_bytes_and_numbers_beyond_32_bits_raise_and_store_nothing
    zero_bytes = [
      -> { @z.dll_call_set_global_String("sruby_nul\0tail", 'x') },
      -> { @z.dll_call_set_global_String('sruby_nul', "x\0y") },
      -> { @z.dll_call_set_global_value("sruby_nul\0tail", 'x') },
      -> { @z.dll_call_set_global_value('sruby_nul', "x\0y") },
      -> { @z.dll_call_preset_global_String('sruby_nul', 'p', "d\0", 0) },
      -> { @z.dll_call_set_global_int("iruby_nul\0", 1) },
      -> { @z.dll_call_get_global_String("sruby_nul\0tail") },
      -> { @z.dll_call_putini('S', "k\0", 'v', 'C:\\nul.ini') }
    ]
    zero_bytes.each { |call| assert_raises(ArgumentError) { call.call } }
    too_large = [
      -> { @z.dll_call_set_global_int('iruby_wide', 2**40 + 5) },
      -> { @z.dll_call_set_global_int('iruby_wide', -2**31 - 1) },
      -> { @z.dll_call_set_global_int('iruby_wide', 1e12) },
      -> { @z.dll_call_set_global_value('iruby_wide', 2**31) },
      -> { @z.dll_call_preset_global_int('iruby_wide', 'p', 2**64, 0) },
      -> { @z.dll_call_set_global_COLORREF('cruby_wide', 2**33 + 7) }
    ]
    too_large.each { |call| assert_raises(RangeError) { call.call } }
    %w[sruby_nul iruby_nul iruby_wide cruby_wide].each { |n| assert_equal 'u', @z.dll_call_get_global_save_type(n), n }
    refute File.exist?(c_path('C:\\nul.ini'))

    # The edges of the range are taken as they are.
    [2**31 - 1, -2**31].each do |v|
      @z.dll_call_set_global_int('iruby_edge', v)
      assert_equal v, @z.dll_call_get_global_int('iruby_edge')
    end
    @z.dll_call_set_global_COLORREF('cruby_edge', 0xFFFFFFFF)
    assert_equal 0xFFFFFF, @z.dll_call_get_global_COLORREF('cruby_edge')
    assert_equal true, @z.dll_call_set_global_bool('bruby_wide', 2**32) # not 0, so true
    assert_equal true, @z.dll_call_get_global_bool('bruby_wide')
  end

  def test_texts_come_back_in_their_encoding
    name = "sruby_caf\u00e9"
    @z.dll_call_set_global_String(name, "cr\u00e8me \u2713")
    assert_equal "cr\u00e8me \u2713", @z.dll_call_get_global_String(name)
    assert_equal Encoding::UTF_8, @z.dll_call_get_global_String(name).encoding
    assert_includes @z.dll_call_get_globals(false, true).keys, name
    assert_equal "cr\u00e8me \u2713", @z.dll_call_get_globals(false, true)[name]
    # Bytes that are no UTF-8 come back as the same bytes, binary.
    @z.dll_call_set_global_String('sruby_latin', "caf\xE9".b)
    back = @z.dll_call_get_global_String('sruby_latin')
    assert_equal Encoding::BINARY, back.encoding
    assert_equal "caf\xE9".b, back
    @z.dll_call_putini('S', "cl\u00e9", "valeur \u00e9", 'C:\\utf8.ini')
    assert_equal "valeur \u00e9", @z.dll_call_getini('S', "cl\u00e9", '', 'C:\\utf8.ini')
  end

  def test_ini_names_that_could_not_be_read_back_are_refused
    file = 'C:\\names.ini'
    @z.dll_call_putini('S', 'kept', 'before', file)
    before = File.binread(c_path(file))
    [['S', 'a=b'], ['S', '[x]'], ['S', ';k'], ['S', "line\n[Evil]"], ['S', "cr\rk"], ['a]b', 'k'], ['a[b', 'k'],
     ['s;', 'k'], ["S\nT", 'k'], ['S=', 'k']].each do |section, key|
      e = assert_raises(ArgumentError, [section, key].inspect) { @z.dll_call_putini(section, key, 'v', file) }
      assert_match(/INI (section|key) name holds/, e.message)
    end
    assert_equal before, File.binread(c_path(file))
    # A setting whose name could not be read back is not written to the profile either.
    lines = debug_lines_during { @z.dll_call_preset_global_String('sruby_a=b', 'p', 'x', 1) }
    assert(lines.any? { |l| l.include?('*** ERROR: Profile name cannot be written') }, lines.join("\n"))
    refute_includes(File.exist?(c_path('C:\\AppData\\Quorvane Systems\\Profile.ini')) ? profile_text : '', 'sruby_a=b')
  end
end
