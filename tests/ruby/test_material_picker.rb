# The material picker from Ruby: opened over a library of material files in category folders,
# its index written beside, its tree, list and thumbnails driven through ZEV_Headless and
# photographed, the refresh that rebuilds the index, one picker at a time, and a library with
# damaged and oddly named entries still opening with what can be read.
require 'support/zev_test_helper'
require 'support/png_picture'

class TestMaterialPicker < Minitest::Test
  include ZevTestHelpers

  CAPTION = 'VosTools - Select Material to Place or Edit'.freeze
  # The layout after a tab change or a resize names the window anew.
  LAID_OUT_CAPTION = 'Select Material to Place'.freeze
  LIBRARY = File.join(ZEV_TEST_ROOT, 'drive_c', 'library')

  def setup
    @z = ZEV_VosTools.new
    @z.dll_call_init('', '', 'VosTools', 0, '16')
    Sketchup.active_model = Sketchup::Model.new
    ZEV_Headless.clear
    FileUtils.rm_rf(LIBRARY)
    FileUtils.rm_f(index_path)
    @z.dll_call_set_global_String('sff_skp_materials_folder', 'C:/library')
    @z.dll_call_set_global_String('sff_material_selected_item', '')
    @z.dll_call_set_global_String('sff_material_display_name', '')
    ZevHostScripts.calls.clear
    @z.dll_call_set_global_int('ivos_cur_select_material_tab', 0)
  end

  def teardown
    ZEV_Headless.clear
    Sketchup.active_model = nil
  end

  def index_path = File.join(ZEV_Bridge.os_path(@z.dll_call_get_user_app_data_folder), 'VosR_materials.csv')

  # A material file: a stored zip with its thumbnail and its document.
  def skm(relative, rgb, name: File.basename(relative, '.*'))
    path = File.join(LIBRARY, relative)
    FileUtils.mkdir_p(File.dirname(path))
    doc = %(<mat:material type="0" name="#{name}" colorRed="#{rgb[0]}" colorGreen="#{rgb[1]}" colorBlue="#{rgb[2]}"/>)
    File.binwrite(path, ZevHostScripts.zip([['doc_thumbnail.png', ZevHostScripts.png(24, 24, rgb)], ['document.xml', doc]]))
    path
  end

  def wood_and_stone
    skm('Wood/oak.skm', [150, 100, 50])
    skm('Wood/pine.skm', [220, 200, 150])
    skm('Wood/Exotic/teak.skm', [120, 70, 20])
    skm('Stone/granite.skm', [90, 90, 100])
  end

  def index_text
    Dir.glob(File.join(ZEV_TEST_ROOT, '**', 'VosR_materials.csv')).map { |f| File.binread(f) }.join
  end

  def picker = ZEV_Headless.windows.include?(LAID_OUT_CAPTION) ? LAID_OUT_CAPTION : CAPTION
  def line_of(control) = ZEV_Headless.dump(picker).to_s.lines.find { |l| l.start_with?("#{control} ") }.to_s

  # The snapshot's pixels as [r, g, b], row after row.
  def snapshot_pixels
    path = File.join(ZEV_TEST_ROOT, 'picker.png')
    assert ZEV_Headless.snapshot(picker, path)
    PngPicture.new(path).rgb_rows.flatten(1)
  end

  def test_the_picker_opens_over_the_library_with_its_index_beside
    wood_and_stone
    assert_equal true, @z.dll_call_select_material
    assert_equal [CAPTION], ZEV_Headless.windows.select { |c| c == CAPTION }
    index = index_text
    assert_includes index, "Lev_1,Lev_2,Lev_3,Name,Display_Name,Folder,Name,\r\n"
    assert_includes index, %("   ","   ","   ",T-1004,Teak,Wood\\Exotic,teak.skm,\r\n)
    assert_match(/= 5 items, selected "In Model"/, line_of(31009)) # In Model, SketchUp, Stone, Wood, Exotic

    ZEV_Headless.queue(:select, '31009', 'Wood')
    assert_equal 1, ZEV_Headless.drive(picker)
    assert_match(/= 2 items/, line_of(31013))
    assert_equal 'Wood', @z.dll_call_get_global_String('sff_material_selected_item')
    assert_match(/"Add"|Edit/, line_of(31063))
    ZEV_Headless.queue(:click, 'Thumbnails')
    ZEV_Headless.drive(picker)
    pixels = snapshot_pixels
    assert_operator pixels.count([150, 100, 50]), :>, 40 * 40, 'the oak thumbnail fills its cell'
    assert_operator pixels.count([220, 200, 150]), :>, 40 * 40
    assert_equal 0, pixels.count([90, 90, 100]), 'stone is another category'
    assert_equal 0, ZevHostScripts.calls.count { |c| c[0] == :place_selected_material }, 'drawing places nothing'

    # A category of subcategories only opens and shows an empty list.
    ZEV_Headless.queue(:select, '31009', 'SketchUp')
    ZEV_Headless.drive(picker)
    assert_match(/= 0 items/, line_of(31013))
  end

  def test_picking_a_material_publishes_its_values_to_the_scripts
    wood_and_stone
    @z.dll_call_select_material
    ZevHostScripts.calls.clear
    ZEV_Headless.queue(:select, '31009', 'Wood')
    ZEV_Headless.queue(:click, 'List')
    ZEV_Headless.queue(:select, '31013', 'Oak')
    ZEV_Headless.drive(picker)
    {
      'sff_material_selected_fullpath' => 'Wood/oak.skm', 'sff_material_display_name' => 'Oak',
      'sff_skm_fullpath' => 'C:\\library\\Wood\\oak.skm', 'sff_skm_material' => 'oak', 'sff_material_name' => 'oak',
      'sff_material_path' => 'color'
    }.each { |name, value| assert_equal value, @z.dll_call_get_global_String(name), name }
    assert_equal [150, 100, 50], %w[iff_material_red iff_material_grn iff_material_blu].map { |n| @z.dll_call_get_global_int(n) }
    assert_equal 1.0, @z.dll_call_get_global_double('rff_material_alpha')
    told = ZevHostScripts.calls.select { |c| c[0] == :set_material_globals }
    assert_equal 3, told.size, 'twice for the row, once for the file'
    assert_equal 3, ZevHostScripts.calls.count { |c| c[0] == :place_selected_material }
    assert_equal ['oak', 150], told.last[1].values_at('sff_material_name', 'iff_material_red')
    assert_match(/"Oak"/, line_of(31018))
    assert_match(/"Color - RGB: 150, 100, 50"/, line_of(31019))
    assert_operator snapshot_pixels.count([150, 100, 50]), :>, 100 * 100, 'the preview shows the thumbnail'
    # The same row again changes nothing; another row is published.
    ZEV_Headless.queue(:select, '31013', 'Pine')
    ZEV_Headless.drive(picker)
    assert_equal 'pine', @z.dll_call_get_global_String('sff_material_name')
    # A new picker opens at the category and the material chosen last.
    @z.dll_call_select_material
    assert_match(/selected "Wood"/, line_of(31009))
    assert_match(/= 2 items, selected 1/, line_of(31013))
  end

  def test_one_picker_at_a_time_and_the_index_written_once
    wood_and_stone
    3.times { assert_equal true, @z.dll_call_select_material }
    assert_equal 1, ZEV_Headless.windows.count(picker)
    skm('Wood/walnut.skm', [60, 40, 20])
    @z.dll_call_select_material
    refute_includes index_text, 'walnut', 'the index is kept until a refresh'
  end

  def test_refresh_asks_and_rebuilds_the_index
    wood_and_stone
    @z.dll_call_select_material
    skm('Wood/walnut.skm', [60, 40, 20])
    ZEV_Headless.queue(:click, '31037')
    ZEV_Headless.queue(:answer, 'Cancel')
    ZEV_Headless.drive(picker)
    refute_includes index_text, 'walnut'
    ZEV_Headless.queue(:click, '31037')
    ZEV_Headless.queue(:answer, 'OK')
    ZEV_Headless.drive(picker)
    assert(ZEV_Headless.events.any? { |e| e.include?('Rebuild list of Materials?') }, ZEV_Headless.events.inspect)
    assert_includes index_text, 'walnut.skm'
    ZEV_Headless.queue(:select, '31009', 'Wood')
    ZEV_Headless.drive(picker)
    assert_match(/= 3 items/, line_of(31013))
  end

  def test_a_library_with_bad_entries_opens_with_what_can_be_read
    skm('Odd/good.skm', [10, 200, 10])
    skm(%(Odd/it's "quoted", really.skm), [200, 10, 10])
    skm("Odd/caf\u00e9.skm", [10, 10, 200])
    File.binwrite(File.join(LIBRARY, 'Odd', 'notzip.skm'), 'this is no archive')
    File.binwrite(File.join(LIBRARY, 'Odd', 'empty.skm'), '')
    File.binwrite(File.join(LIBRARY, 'Odd', 'nothumb.skm'), ZevHostScripts.zip([['document.xml', 'x']]))
    File.binwrite(File.join(LIBRARY, 'Odd', 'badpng.skm'), ZevHostScripts.zip([['doc_thumbnail.png', "\x89PNG garbage"]]))
    File.binwrite(File.join(LIBRARY, 'Odd', "back\\slash.skm"), 'x')
    File.mkfifo(File.join(LIBRARY, 'Odd', 'pipe.skm'))
    File.symlink(File.join(LIBRARY, 'Odd', 'gone.skm'), File.join(LIBRARY, 'Odd', 'dangling.skm'))
    ZEV_Bridge.trace_switches(true, false, false, false, false)
    lines = debug_lines_during do
      assert_equal true, @z.dll_call_select_material
      ZEV_Headless.queue(:select, '31009', 'Odd')
      ZEV_Headless.queue(:click, 'Thumbnails')
      ZEV_Headless.drive(picker)
    end
    ZEV_Bridge.trace_switches(false, false, false, false, false)
    index = index_text
    assert_includes index, %("It's ""quoted"", really",Odd,"it's ""quoted"", really.skm",)
    refute_includes index, 'slash'
    refute_includes index, 'dangling'
    assert(lines.any? { |l| l.include?('Name not usable in a library') }, lines.last(20).inspect)
    assert_match(/= 8 items/, line_of(31013)) # the good three, the four damaged files and the pipe
    pixels = snapshot_pixels
    [[10, 200, 10], [200, 10, 10], [10, 10, 200]].each { |rgb| assert_operator pixels.count(rgb), :>, 40 * 40, rgb.inspect }
  end

  def test_a_damaged_index_opens_with_what_can_be_read
    wood_and_stone
    FileUtils.mkdir_p(File.dirname(index_path))
    File.binwrite(index_path, "Lev_1,Lev_2,Lev_3,Name,Display_Name,Folder,Name,\r\nWood,\r\n" \
                              "\"   \",\"   \",\"   \",O-1001,Oak,Wood,oak.skm,\r\n\"   \",\"   \",Deep,\r\n" \
                              "\"   \",\"   \",\"   \",P-1002,Pine,Wo")
    lines = debug_lines_during { assert_equal true, @z.dll_call_select_material }
    assert(lines.any? { |l| l.include?('Incorrect hmenu level encountered 3.') }, lines.inspect)
    assert_match(/= 3 items/, line_of(31009)) # In Model, SketchUp, Wood; "Deep" has no parent
    ZEV_Headless.queue(:select, '31009', 'Wood')
    ZEV_Headless.drive(picker)
    assert_match(/= 1 items/, line_of(31013)) # the cut line is left out
  end

  # Listing a category again writes no thumbnail the picture folder holds already (rewriting a file
  # in place makes the disk flush it, and a large category would pay that for every row); a
  # thumbnail that holds something else is written again, and every row keeps its picture.
  def test_listing_again_writes_only_the_thumbnails_the_folder_lacks
    wood_and_stone
    @z.dll_call_select_material
    ZEV_Headless.queue(:select, '31009', 'Wood')
    ZEV_Headless.drive(picker)
    thumbnails = %w[oak pine].map { |n| Dir.glob(File.join(ZEV_TEST_ROOT, '**', 'CV_MATERIAL_IMAGES', "CV_THUMB_#{n}.png")).first }
    assert_equal 2, thumbnails.compact.size
    long_ago = Time.at(946_684_800)
    thumbnails.each { |t| File.utime(long_ago, long_ago, t) }
    File.binwrite(thumbnails[1], 'stale')
    ZEV_Headless.queue(:click, 'Thumbnails')
    ZEV_Headless.queue(:click, 'List')
    ZEV_Headless.drive(picker)
    assert_equal long_ago, File.mtime(thumbnails[0]), 'the oak thumbnail is not written again'
    refute_equal 'stale', File.binread(thumbnails[1])
    ZEV_Headless.queue(:click, 'Thumbnails')
    ZEV_Headless.drive(picker)
    pixels = snapshot_pixels
    [[150, 100, 50], [220, 200, 150]].each { |rgb| assert_operator pixels.count(rgb), :>, 40 * 40, rgb.inspect }
  end

  def test_tabs_and_buttons_that_change_nothing
    wood_and_stone
    @z.dll_call_select_material
    lines = debug_lines_during do
      ZEV_Headless.queue(:click, '31038') # "Mod" with the root selected
      ZEV_Headless.drive(picker)
    end
    refute(lines.any? { |l| l.include?('fill_material_array') }, 'the model materials were not read again')
    ZEV_Headless.queue(:check, '31064', 1)
    ZEV_Headless.drive(picker)
    assert_equal true, @z.dll_call_get_global_bool('bcv_apply_to_surface_only')
    ZEV_Headless.queue(:select, '45075', 1)
    ZEV_Headless.drive(picker)
    assert_equal 1, @z.dll_call_get_global_int('ivos_cur_select_material_tab')
    assert_match(/hidden/, line_of(31020), 'Place goes on the second tab')
    refute_match(/hidden/, line_of(31014))
    @z.dll_call_set_global_int('ivos_cur_select_material_tab', 5)
    ZEV_Headless.queue(:select, '45075', 1) # the tab already shown
    ZEV_Headless.drive(picker)
    assert_equal 5, @z.dll_call_get_global_int('ivos_cur_select_material_tab')
    ZEV_Headless.queue(:click, '31022') # "Pick"
    ZEV_Headless.drive(picker)
    assert_equal [:select_material], ZevHostScripts.calls.last
  end
end
