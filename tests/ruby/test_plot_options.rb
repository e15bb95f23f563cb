# The plot-to-PDF options through their dialog, driven as a user would: page sizes and margins
# by unit, the output file's name, the checks before an old file goes, and the copies of the
# accepted options in the registry.
require 'support/zev_test_helper'

class TestPlotOptions < Minitest::Test
  include ZevTestHelpers

  KEY = 'SOFTWARE\\Quorvane Systems\\ZEV Dravel'

  def setup
    @z = start_product_module
    FileUtils.rm_rf(c_path('C:\\Plans'))
    FileUtils.mkdir_p(c_path('C:\\Plans'))
    @z.dll_call_set_global_String('scdoc_pdf_model_fullpath', 'C:\\Plans\\house.skp')
    @z.dll_call_set_global_int('icdoc_pdf_units', 0)
    @z.dll_call_set_global_int('icdoc_pdf_make_unique', 0)
    @z.dll_call_set_global_String('scdoc_pdf_pagesize', 'Auto Size')
    %w[left right top bottom].each { |side| @z.dll_call_set_global_double("rcdoc_pdf_#{side}", 0.25) }
  end

  def get(name)
    case name[0]
    when 's' then @z.dll_call_get_global_String(name)
    when 'r' then @z.dll_call_get_global_double(name)
    else @z.dll_call_get_global_int(name)
    end
  end

  def registry_double(name)
    value = registry_value('HKEY_CURRENT_USER', KEY, name)
    value && [value.split.last].pack('H*').unpack1('E')
  end

  def dump_lines = ZEV_Headless.events.find { |e| e.start_with?('dump: ') }.to_s.lines
  def errors = ZEV_Headless.events.grep(/\Aerror report: /)

  def test_a_typed_page_size_is_accepted_and_copied_for_the_plotting_side
    ZEV_Headless.queue(:select, 'page_size', '11 x 17') # a page size: orientation can be chosen
    ZEV_Headless.queue(:click, 'Landscape')
    ZEV_Headless.queue(:set_text, 'page_size', '36 X 24')
    ZEV_Headless.queue(:click, 'Plot')
    assert_equal 1, @z.dll_call_plot_to_pdf, ZEV_Headless.events.inspect
    assert_equal 1, get('icdoc_plot_mode')
    assert_equal '36 X 24', get('scdoc_pdf_pagesize')
    assert_equal 'house.pdf', get('scdoc_pdf_fullpath')
    assert_equal 'C:\\Plans\\house.zev_2d_pdf', get('scdoc_pdf_with_unique_extension')
    assert_equal 24.0, registry_double('rcdoc_pdf_wid')
    assert_equal 36.0, registry_double('rcdoc_pdf_hgt')
    assert_equal 0.25, registry_double('rcdoc_pdf_left')
    assert_equal 4.0, registry_double('rcdoc_pdf_skpout_val')
    assert_equal 'dword 1', registry_value('HKEY_CURRENT_USER', KEY, 'icdoc_pdf_orientation')
    assert_equal 'dword 1', registry_value('HKEY_CURRENT_USER', KEY, 'icdoc_pdf_launch_reader')
    assert_equal 'sz "36 X 24"', registry_value('HKEY_CURRENT_USER', KEY, 'scdoc_pdf_pagesize')
  end

  def test_a_rejected_page_size_keeps_the_dialog_open_and_the_old_file
    File.binwrite(c_path('C:\\Plans\\house.pdf'), 'old plot')
    ['0 x 10', '120 x 10', 'A9', 'letter'].each do |size|
      ZEV_Headless.queue(:set_text, 'page_size', size)
      ZEV_Headless.queue(:click, 'Plot')
      ZEV_Headless.queue(:click, 'OK') # the error report
    end
    ZEV_Headless.queue(:click, 'Cancel')
    assert_equal 2, @z.dll_call_plot_to_pdf
    assert_equal 0, get('icdoc_plot_mode')
    reports = errors.join("\n")
    assert_includes reports, "Page Size: 0 x 10\n\nPage Size format not valid."
    assert_includes reports, "Page Size: 120 x 10 is too large.\n\nPage size limited to 100 inches (254 cm)"
    assert_includes reports, "Page Size: A9 not yet supported."
    assert_includes reports, "Page Size: letter\n\nEntered Page Size must contain an 'x'."
    assert_equal 'old plot', File.binread(c_path('C:\\Plans\\house.pdf'))
  end

  def test_overwriting_asks_first_and_a_file_that_cannot_go_is_retried_then_given_up
    File.binwrite(c_path('C:\\Plans\\house.pdf'), 'old plot')
    ZEV_Headless.queue(:click, 'Plot')
    ZEV_Headless.queue(:answer, 'No')
    ZEV_Headless.queue(:click, 'Plot')
    ZEV_Headless.queue(:answer, 'Yes')
    assert_equal 1, @z.dll_call_plot_to_pdf
    refute File.exist?(c_path('C:\\Plans\\house.pdf'))
    assert_equal 2, ZEV_Headless.events.grep(/message box: Overwrite Existing File: PDF file: /).size

    # A folder in the file's place cannot be deleted: Retry asks again, Cancel stops.
    FileUtils.mkdir_p(c_path('C:\\Plans\\house.pdf\\inside'))
    ZEV_Headless.clear
    ZEV_Headless.queue(:click, 'Plot')
    ZEV_Headless.queue(:answer, 'Yes')
    ZEV_Headless.queue(:answer, 'Retry')
    ZEV_Headless.queue(:answer, 'Cancel')
    ZEV_Headless.queue(:click, 'Cancel')
    assert_equal 2, @z.dll_call_plot_to_pdf
    assert_equal 2, ZEV_Headless.events.grep(/message box: Plot to PDF Error: Cannot write to file:/).size
    # Unattended, Retry is the default answer: the asking ends.
    ZEV_Headless.clear
    ZEV_Headless.queue(:click, 'Plot')
    ZEV_Headless.queue(:answer, 'Yes')
    assert_equal 2, @z.dll_call_plot_to_pdf
    assert_operator ZEV_Headless.events.grep(/Plot to PDF Error/).size, :<=, 101
  end

  def test_unique_names_are_numbered
    @z.dll_call_set_global_int('icdoc_pdf_make_unique', 1)
    File.binwrite(c_path('C:\\Plans\\plan.pdf'), 'x')
    @z.dll_call_set_global_String('scdoc_pdf_model_fullpath', 'C:\\Plans\\plan.skp')
    ZEV_Headless.queue(:click, 'Plot')
    assert_equal 1, @z.dll_call_plot_to_pdf
    assert_equal 'C:\\Plans\\plan#1.zev_2d_pdf', get('scdoc_pdf_with_unique_extension')
    File.binwrite(c_path('C:\\Plans\\plan#1.pdf'), 'x')
    ZEV_Headless.queue(:click, 'Plot')
    assert_equal 1, @z.dll_call_plot_to_pdf
    assert_equal 'C:\\Plans\\plan#2.zev_2d_pdf', get('scdoc_pdf_with_unique_extension')
  end

  def test_sizes_and_margins_follow_the_unit
    @z.dll_call_set_global_String('scdoc_pdf_pagesize', 'A4 (297x210)')
    @z.dll_call_set_global_double('rcdoc_pdf_left', 6.0)
    ZEV_Headless.queue(:dump)
    ZEV_Headless.queue(:click, 'Millimetres')
    ZEV_Headless.queue(:dump)
    ZEV_Headless.queue(:click, 'Cancel')
    assert_equal 2, @z.dll_call_plot_to_pdf
    dumps = ZEV_Headless.events.select { |e| e.start_with?('dump: ') }
    inches, millimetres = dumps
    # Inches: the A4 page becomes Letter, inserted before "8.5 x 11"; 6 mm of margin is 0.236 inches.
    assert_match(/ComboBox .* = .*sel 1 of 13 "Letter \(8.5x11\)"/, inches)
    assert_match(/ComboBox .* = .*sel 2 of 10 "0.236"/, inches)
    # Millimetres: the lists of that unit, the A4 page and 6 mm found or placed in order.
    assert_match(/ComboBox .* = .*sel 5 of 10 "A4 \(297x210\)"/, millimetres)
    assert_match(/ComboBox .* = .*sel 3 of 12 "6"/, millimetres)
  end

  def test_auto_size_turns_orientation_and_fitting_off
    ZEV_Headless.queue(:dump)
    ZEV_Headless.queue(:select, 'page_size', '8.5 x 14')
    ZEV_Headless.queue(:dump)
    ZEV_Headless.queue(:check, 'fit', 1)
    ZEV_Headless.queue(:dump)
    ZEV_Headless.queue(:click, 'Cancel')
    assert_equal 2, @z.dll_call_plot_to_pdf
    auto, chosen, fitted = ZEV_Headless.events.select { |e| e.start_with?('dump: ') }
    assert_match(/disabled "Portrait"/, auto)
    assert_match(/disabled "Fit to page"/, auto)
    assert_match(/disabled "The model's extents"/, auto)
    refute_match(/disabled "What the screen shows, fitted/, auto)
    refute_match(/disabled "Portrait"/, chosen)
    assert_match(/disabled "What the screen shows, fitted/, chosen)
    assert_match(/disabled "The model's extents"/, fitted)
    refute_match(/disabled "The whole drawing, fitted/, fitted)
    assert_equal '8.5 x 14', get('scdoc_pdf_pagesize')
  end

  def test_browsing_sets_the_file
    ZEV_Headless.queue(:click, 'Browse...')
    ZEV_Headless.queue(:file, 'C:\\Plans\\chosen.pdf')
    ZEV_Headless.queue(:click, 'Cancel')
    assert_equal 2, @z.dll_call_plot_to_pdf
    assert_equal 'C:\\Plans\\chosen.pdf', get('scdoc_pdf_fullpath')
    assert(ZEV_Headless.events.any? { |e| e.include?('Plot to PDF file') }, ZEV_Headless.events.inspect)
  end
end
