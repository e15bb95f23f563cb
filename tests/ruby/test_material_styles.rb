# Material styles through the styles dialog, driven as a user would: the stand-in model's
# materials saved as a style, seen in the styles tree with their thumbnails, loaded back as one
# undo step, renamed (a change of case too) and deleted; names that no file can carry and style
# archives that are damaged or reach out of their folder refused.
require 'support/zev_test_helper'

class TestMaterialStyles < Minitest::Test
  include ZevTestHelpers

  DIALOG = 'lumivex_material_styles'.freeze

  def setup
    @z = start_product_module
    ZevHostScripts.tools = @z
    ZevHostScripts.calls.clear
    @model = Sketchup::Model.new('C:/Models/Cabin House.skp')
    add_material('Oak Board', [150, 100, 50])
    add_material('Brick', [180, 60, 40], alpha: 0.5)
    Sketchup.active_model = @model
    @styles = material_styles_folder
    FileUtils.rm_rf(@styles)
    %w[slx_material_style_name slx_material_style_category slx_selected_style_name
       slx_selected_material_style_category].each { |n| @z.dll_call_set_global_String(n, '') }
    @z.dll_call_set_global_int('ilx_material_load_mode', 0)
    @z.dll_call_set_global_int('ilx_material_styles_mode', 0)
  end

  def teardown
    ZEV_Headless.clear
    Sketchup.active_model = nil
  end

  def add_material(name, rgb, alpha: 1.0)
    m = Sketchup::Material.new(name, Sketchup::Color.new(*rgb))
    m.alpha = alpha
    @model.materials.add(name, m)
  end

  def message_boxes = ZEV_Headless.events.grep(/\Amessage box: /).join("\n")
  def style_files = Dir.glob('**/*', base: @styles).select { |f| File.file?(File.join(@styles, f)) }.sort
  def members(file) = ZevHostScripts.unzip(File.binread(File.join(@styles, file))).keys.sort
  def operations = @model.undo_record.map { |op| op[:name] }

  # Saves the model's materials under the category and name through the save dialog.
  def queue_save(name, category = '') = queue_style_save(name, category)

  def run_dialog
    ZEV_Headless.queue(:click, 'Cancel')
    @z.dll_call_load_dialog(DIALOG)
  end

  def thumbnail_line
    ZEV_Headless.events.grep(/\Adump: /).last.to_s.lines.find { |l| l.include?('cl_thumbnail_box') }.to_s
  end

  def test_the_models_materials_are_saved_shown_and_loaded_back_as_one_undo_step
    queue_save('Cabin', 'Wood/Oak')
    run_dialog
    assert_equal ['Wood/Oak/Cabin.MatlStyle'], style_files, message_boxes
    assert_includes message_boxes, "Save Material Style: Material Style 'Cabin' saved."
    assert_equal %w[Brick.png Brick.skm Oak%20Board.png Oak%20Board.skm zev_model_style_image.jpg],
                 members('Wood/Oak/Cabin.MatlStyle')
    assert_includes ZevHostScripts.calls, [:save_model_matl_to_folder, 'Oak Board',
                                           ZevHostScripts.calls.find { |c| c[0] == :save_model_matl_to_folder }[2]]

    # The model moves on; the style brings its materials back.
    @model.materials['Oak Board'].color = Sketchup::Color.new(1, 2, 3)
    @model.materials['Brick'].alpha = 1.0
    ZEV_Headless.clear
    ZevHostScripts.calls.clear
    ZEV_Headless.queue(:select, 'tree_select', 'Cabin')
    ZEV_Headless.queue(:dump)
    ZEV_Headless.queue(:click, 'Load Style')
    run_dialog
    assert_match(/ 2 items,/, thumbnail_line)
    assert_equal 'Cabin', @z.dll_call_get_global_String('slx_selected_style_name')
    assert_equal 'Wood\\Oak', @z.dll_call_get_global_String('slx_selected_material_style_category')
    assert_equal [150, 100, 50, 255], @model.materials['Oak Board'].color.to_a
    assert_in_delta 0.5, @model.materials['Brick'].alpha, 1e-9
    imports = ZevHostScripts.calls.select { |c| c[0] == :import_skm }
    assert_equal ['Brick', 'Oak Board'], imports.map(&:last).sort
    assert imports.all? { |c| c[1].end_with?('ZEV_Material_Style_Temp/' + ZevHostScripts.escape_name(c[2]) + '.skm') },
           imports.inspect
    assert_equal ['ZEV - Load Material Style'], operations
    assert_equal ['Brick', 'Oak Board'], @model.undo_record.last[:changed].sort
    assert_empty @model.operation_faults
    # One undo takes the whole load back.
    @model.undo
    assert_equal [1, 2, 3, 255], @model.materials['Oak Board'].color.to_a
  end

  def test_only_materials_the_model_has_are_shown_and_loaded_unless_all_are_asked_for
    queue_save('Cabin')
    run_dialog
    @model.materials.remove('Brick')
    ZEV_Headless.clear
    ZevHostScripts.calls.clear
    ZEV_Headless.queue(:select, 'tree_select', 'Cabin')
    ZEV_Headless.queue(:dump)
    ZEV_Headless.queue(:click, 'Load Style')
    run_dialog
    assert_match(/ 1 items,/, thumbnail_line)
    assert_equal ['Oak Board'], ZevHostScripts.calls.select { |c| c[0] == :import_skm }.map(&:last)
    assert_nil @model.materials['Brick']

    @z.dll_call_set_global_int('ilx_material_load_mode', 1)
    ZEV_Headless.clear
    ZEV_Headless.queue(:select, 'tree_select', 'Cabin')
    ZEV_Headless.queue(:click, 'Load Style')
    run_dialog
    refute_nil @model.materials['Brick']
    assert_equal ['ZEV - Load Material Style'] * 2, operations
  end

  def test_saving_over_a_style_keeps_the_materials_the_model_no_longer_has
    queue_save('Cabin')
    run_dialog
    @model.materials.remove('Brick')
    @model.materials['Oak Board'].color = Sketchup::Color.new(9, 9, 9)
    ZEV_Headless.clear
    # Shown first, so its thumbnails have been read from it.
    ZEV_Headless.queue(:select, 'tree_select', 'Cabin')
    queue_save('Cabin')
    ZEV_Headless.queue(:answer, 'OK')
    run_dialog
    assert_includes message_boxes, "Material Style exists: Material Style: 'Cabin' already exists. OK to Overwrite?"
    assert_includes members('Cabin.MatlStyle'), 'Brick.skm'
    oak = ZevHostScripts.unzip(ZevHostScripts.unzip(File.binread(File.join(@styles, 'Cabin.MatlStyle')))['Oak%20Board.skm'])
    assert_includes oak['document.xml'], 'colorRed="9"'
  end

  def test_a_style_is_renamed_with_a_change_of_case_moved_to_a_category_and_deleted
    queue_save('oak')
    run_dialog
    original = File.binread(File.join(@styles, 'oak.MatlStyle'))
    rename = lambda do |name, category = ''|
      ZEV_Headless.queue(:select, 'tree_select', File.basename(style_files.first, '.MatlStyle'))
      ZEV_Headless.queue(:right_click, 'tree_select')
      ZEV_Headless.queue(:menu, 'Rename')
      ZEV_Headless.queue(:set_text, 'style_category', category)
      ZEV_Headless.queue(:set_text, 'style_name', name)
      ZEV_Headless.queue(:click, 'OK')
      run_dialog
    end
    ZEV_Headless.clear
    rename.call('Oak')
    assert_equal ['Oak.MatlStyle'], style_files, ZEV_Headless.events.inspect
    assert_equal original, File.binread(File.join(@styles, 'Oak.MatlStyle'))
    assert_includes ZEV_Headless.events, 'menu: &Delete|&Rename'

    rename.call('Old Oak', 'Archive/2024')
    assert_equal ['Archive/2024/Old Oak.MatlStyle'], style_files
    assert_equal original, File.binread(File.join(@styles, 'Archive/2024/Old Oak.MatlStyle'))

    # Delete asks first; Cancel keeps the file.
    ZEV_Headless.clear
    2.times do |i|
      ZEV_Headless.queue(:select, 'tree_select', 'Old Oak')
      ZEV_Headless.queue(:right_click, 'tree_select')
      ZEV_Headless.queue(:menu, 'Delete')
      ZEV_Headless.queue(:answer, i.zero? ? 'Cancel' : 'OK')
    end
    run_dialog
    assert_includes message_boxes, "Delete Material Style: Material Style: \"Old Oak\"\n\nPermanently delete this Style?"
    assert_empty style_files
  end

  # On a disk that tells "wood" from "Wood", a new name that finds another style under any
  # spelling asks before that style is replaced; a change of case of the style itself does not.
  def test_a_rename_asks_before_it_replaces_a_style_spelled_otherwise
    question = "Material Style exists: Material Style: '%s' already exists. OK to Overwrite?"
    cases = [
      # styles there, the selected one, the new category and name, the answer, asked?, styles after
      [%w[wood Wood], 'wood', '', 'WOOD', 'Cancel', true, { 'Wood' => 'Wood', 'wood' => 'wood' }],
      [%w[wood Wood], 'wood', '', 'WOOD', 'OK', true, { 'WOOD' => 'wood' }],
      [%w[wood Wood], 'wood', '', 'Wood', 'Cancel', true, { 'Wood' => 'Wood', 'wood' => 'wood' }],
      [%w[oak cat/Wood], 'oak', 'CAT', 'WOOD', 'Cancel', true, { 'cat/Wood' => 'cat/Wood', 'oak' => 'oak' }],
      [%w[wood], 'wood', '', 'WOOD', nil, false, { 'WOOD' => 'wood' }],
      [%w[cat/oak], 'oak', 'CAT', 'oak', nil, false, { 'cat/oak' => 'cat/oak' }]
    ]
    cases.each do |there, selected, category, name, answer, asked, after|
      FileUtils.rm_rf(@styles)
      there.each do |style|
        path = File.join(@styles, "#{style}.MatlStyle")
        FileUtils.mkdir_p(File.dirname(path))
        File.binwrite(path, ZevHostScripts.zip([['tag.txt', style]]))
      end
      ZEV_Headless.clear
      ZEV_Headless.queue(:select, 'tree_select', selected)
      ZEV_Headless.queue(:right_click, 'tree_select')
      ZEV_Headless.queue(:menu, 'Rename')
      ZEV_Headless.queue(:set_text, 'style_category', category)
      ZEV_Headless.queue(:set_text, 'style_name', name)
      ZEV_Headless.queue(:click, 'OK')
      ZEV_Headless.queue(:answer, answer) if answer
      run_dialog
      label = "#{there.inspect}: #{selected} -> #{category}/#{name}, #{answer}"
      assert_equal asked, message_boxes.include?(format(question, name)), "#{label}\n#{message_boxes}"
      found = style_files.to_h { |f| [f.delete_suffix('.MatlStyle'), ZevHostScripts.unzip(File.binread(File.join(@styles, f)))['tag.txt']] }
      assert_equal after, found, label
    end
  end

  def test_the_tree_collapses_and_expands_and_a_collapsed_tree_has_no_selected_style
    queue_save('one', 'A/B')
    queue_save('two', 'A/C')
    ZEV_Headless.queue(:select, 'tree_select', 'two')
    ZEV_Headless.queue(:click, 'Collapse All')
    ZEV_Headless.queue(:click, 'Expand All')
    ZEV_Headless.queue(:dump)
    ZEV_Headless.queue(:click, 'Map Materials...')
    ZEV_Headless.queue(:click, 'Cancel')
    run_dialog
    assert_equal %w[A/B/one.MatlStyle A/C/two.MatlStyle], style_files
    assert_equal '', @z.dll_call_get_global_String('slx_selected_style_name')
    assert ZEV_Headless.events.any? { |e| e.start_with?('dialog opened: Map Materials') }, ZEV_Headless.events.inspect
    assert_match(/ 0 items,/, thumbnail_line)
  end

  def test_names_and_categories_no_file_can_carry_are_refused_with_a_message
    cases = [['say "hi"', '', 'quotes'], ["it's", '', 'quotes'], ['a/b', '', 'slashes'], ['trailing.', '', 'dot'],
             ['n' * 300, '', 'at most 100'], ['', '', 'blank'], ['Cabin', '../../escape', 'category'],
             ['Cabin', 'Wood\\..\\..', 'category']]
    cases.each { |name, category, _| queue_save(name, category) }
    run_dialog
    boxes = ZEV_Headless.events.grep(/\Amessage box: Save Style error: /)
    assert_equal cases.size, boxes.size, message_boxes
    cases.zip(boxes).each { |(name, _, why), box| assert_includes box, why, name }
    assert_empty style_files
    assert_empty Dir.glob(File.join(ZEV_TEST_ROOT, '**', '*.MatlStyle'))
    refute ZevHostScripts.calls.any? { |c| c[0] == :save_model_matl_to_folder }
  end

  def test_archives_that_are_damaged_empty_or_reach_out_change_nothing
    FileUtils.mkdir_p(@styles)
    skm = ZevHostScripts.zip([['document.xml', '<mat:material colorRed="1" colorGreen="2" colorBlue="3"/>']])
    write = ->(name, bytes) { File.binwrite(File.join(@styles, "#{name}.MatlStyle"), bytes) }
    write.call('damaged', ZevHostScripts.zip([['Brick.skm', skm]])[0, 40])
    write.call('empty', ZevHostScripts.zip([]))
    write.call('climbing', ZevHostScripts.zip([['../../../evil.skm', skm], ['Brick.skm', skm]]))
    write.call('absolute', ZevHostScripts.zip([["#{ZEV_TEST_ROOT}/evil.skm", skm]]))
    link_folder = File.join(ZEV_TEST_ROOT, 'link_style')
    FileUtils.mkdir_p(link_folder)
    File.symlink('/etc', File.join(link_folder, 'evil.skm'))
    system('zip', '-q', '-y', File.join(@styles, 'linked.MatlStyle'), 'evil.skm', chdir: link_folder) or skip('zip failed')
    @z.dll_call_set_global_int('ilx_material_load_mode', 1)
    before = @model.materials.state
    names = %w[damaged empty climbing absolute linked]
    names.each do |name|
      ZEV_Headless.queue(:select, 'tree_select', name)
      ZEV_Headless.queue(:click, 'Load Style')
    end
    run_dialog
    boxes = ZEV_Headless.events.grep(/\Amessage box: Load Material Style: /)
    assert_equal names.size, boxes.size, message_boxes
    names.zip(boxes).each { |name, box| assert_includes box, "Material Style '#{name}' cannot be loaded" }
    assert_empty operations
    assert_equal before, @model.materials.state
    refute ZevHostScripts.calls.any? { |c| c[0] == :import_skm }
    assert_empty Dir.glob(File.join(ZEV_TEST_ROOT, '**', 'evil.skm')).reject { |f| f.start_with?(link_folder) }
  end

  def test_material_names_reach_the_scripts_as_data
    hostile = %q{x'); $styles_pwned = true; ('#{$styles_pwned = true}}
    @model.materials.remove('Brick')
    add_material(hostile, [1, 2, 3])
    queue_save('Odd')
    run_dialog
    assert_includes members('Odd.MatlStyle'), "#{ZevHostScripts.escape_name(hostile)}.skm"
    @model.materials.remove(hostile)
    @z.dll_call_set_global_int('ilx_material_load_mode', 1)
    ZEV_Headless.clear
    ZEV_Headless.queue(:select, 'tree_select', 'Odd')
    ZEV_Headless.queue(:click, 'Load Style')
    run_dialog
    refute_nil @model.materials[hostile]
    assert_nil $styles_pwned
  end
end
