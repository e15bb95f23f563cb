# The model's materials in the material picker, driven through ZEV_Headless: the "In Model"
# category and the replace list read from the stand-in model, assigning library materials and
# applying them in one undoable operation with backups, clearing assignments, new and renamed
# materials, selecting a material by name from Ruby; the model's state and undo record checked
# after each step, and names with quotes and "#{...}" reaching the scripts as data.
require 'support/zev_test_helper'

class TestMaterialActions < Minitest::Test
  include ZevTestHelpers

  CAPTION = 'VosTools - Select Material to Place or Edit'.freeze
  # The layout after a tab change or a resize names the window anew.
  LAID_OUT_CAPTION = 'Select Material to Place'.freeze
  LIBRARY = File.join(ZEV_TEST_ROOT, 'drive_c', 'actions_library')
  ODD_NAME = %(Tom's "#{'#{'}raise 'ran'}" \\ wall).freeze

  def setup
    @z = ZEV_VosTools.new
    @z.dll_call_init('', '', 'VosTools', 0, '16')
    assert @z.dll_call_set_application_folder(PRODUCT_APP_FOLDER, '')
    FileUtils.rm_rf(LIBRARY)
    FileUtils.rm_f(File.join(ZEV_Bridge.os_path(@z.dll_call_get_user_app_data_folder), 'VosR_materials.csv'))
    @z.dll_call_set_global_String('sff_skp_materials_folder', 'C:/actions_library')
    %w[sff_material_selected_item sff_material_display_name sff_material_selected_material].each do |s|
      @z.dll_call_set_global_String(s, '')
    end
    @z.dll_call_set_global_int('ivos_cur_select_material_tab', 0)
    skm('Wood/oak.skm', [150, 100, 50])
    skm('Wood/pine.skm', [220, 200, 150])
    @model = Sketchup::Model.new
    texture = File.join(ZEV_TEST_ROOT, 'bark.png')
    File.binwrite(texture, ZevHostScripts.png(30, 20, [40, 90, 40]))
    add('Brick', [200, 30, 30])
    add('Glass', [180, 220, 255], alpha: 0.5, attributes: { 'Glow_intensity' => 0.2, 'Ior' => 0 })
    add('Bark', [40, 90, 40], texture: Sketchup::Texture.new(texture, 24.0, 16.0, 30, 20))
    add(ODD_NAME, [10, 10, 10])
    Sketchup.active_model = @model
    ZevHostScripts.calls.clear
    ZEV_Headless.clear
  end

  def teardown
    ZEV_Headless.clear
    Sketchup.active_model = nil
  end

  def add(name, rgb, **options)
    @model.materials.add(name, Sketchup::Material.new(name, Sketchup::Color.new(*rgb), **options))
  end

  def skm(relative, rgb)
    path = File.join(LIBRARY, relative)
    FileUtils.mkdir_p(File.dirname(path))
    doc = %(<mat:material type="0" name="#{File.basename(relative, '.*')}" colorRed="#{rgb[0]}" colorGreen="#{rgb[1]}" colorBlue="#{rgb[2]}"/>)
    File.binwrite(path, ZevHostScripts.zip([['doc_thumbnail.png', ZevHostScripts.png(24, 24, rgb)], ['document.xml', doc]]))
  end

  def drive(*actions)
    actions.each { |a| ZEV_Headless.queue(*a) }
    ZEV_Headless.drive(picker)
  end

  def picker = ZEV_Headless.windows.include?(LAID_OUT_CAPTION) ? LAID_OUT_CAPTION : CAPTION
  def line_of(control) = ZEV_Headless.dump(picker).to_s.lines.find { |l| l.start_with?("#{control} ") }.to_s
  def messages = ZEV_Headless.events.select { |e| e.start_with?('message box:') }
  def colour(name) = @model.materials[name].color.to_a[0, 3]
  def calls(kind) = ZevHostScripts.calls.select { |c| c[0] == kind }

  # The picker on the "Color/Texture" tab with library materials assigned to model materials.
  def assign(pairs)
    @z.dll_call_select_material
    drive([:select, '45075', 1], [:select, '31009', 'Wood'], [:click, 'List'])
    pairs.each do |model_material, library_material|
      drive([:select, '31013', library_material], [:select, '31014', model_material], [:click, 'Assign'])
    end
  end

  def test_the_model_materials_fill_the_in_model_category_and_the_replace_list
    @z.dll_call_select_material
    pictured = calls(:save_colorized_texture_thumbnail).map { |c| c[1] }
    assert_equal ['Bark', 'Brick', 'Glass', ODD_NAME].sort, pictured.uniq.sort,
                 'every row of the replace list has its picture asked for, plain colours too'
    assert_match(/selected "In Model"/, line_of(31009))
    assert_match(/= 5 items/, line_of(31013), 'the default material and the four of the model')
    drive([:select, '45075', 1])
    assert_match(/= 4 items/, line_of(31014), 'the default material is no row of the replace list')
    drive([:select, '45075', 0], [:click, 'Thumbnails'])
    saved = calls(:rb_save_image_for_model_material).map { |c| c[1] }
    assert_equal ['Bark'], saved.uniq, 'only the textured material has its picture saved'
    jpegs = Dir.glob(File.join(ZEV_TEST_ROOT, '**', 'MODEL_MATERIAL_IMAGES', '*.jpg'))
    assert_equal ['CV_model_matl_Bark.jpg'], jpegs.map { |f| File.basename(f) }
    jpeg = File.binread(jpegs[0])
    frame = jpeg.index("\xFF\xC0".b)
    assert_equal [20, 20], jpeg.byteslice(frame + 5, 4).unpack('nn'), 'cut to its square'

    # Picking a model material makes it the model's current material.
    drive([:click, 'List'], [:select, '31013', 'Glass'])
    assert_equal 'Glass', @model.materials.current&.name
    assert_equal 'Glass', @z.dll_call_get_global_String('sff_material_selected_material')
  end

  def test_assign_apply_and_undo_on_the_model
    assign('Brick' => 'Oak', 'Glass' => 'Pine')
    assert_match(/"Glass <-- Pine"/, line_of(31014))
    assert_match(/"Clear All"/, line_of(5553))
    brick_before = @model.materials['Brick'].state
    drive([:click, 'Apply'])
    assert_equal [150, 100, 50], colour('Brick')
    assert_equal [220, 200, 150], colour('Glass')
    op = @model.undo_record.last
    assert_equal 'ZEV Map/Replace materials', op[:name]
    assert_equal %w[Brick Glass], op[:changed].sort
    assert_empty @model.operation_faults
    assert_equal 2, calls(:save_model_matl_to_folder).size, 'a backup of each replaced material'
    imported = calls(:import_skm).map { |c| [File.basename(c[1]), c[2]] }
    assert_equal [%w[oak.skm Brick], %w[pine.skm Glass]], imported

    # A second Apply keeps the first backups, so they still hold the materials as they were.
    drive([:select, '31013', 'Pine'], [:select, '31014', 'Brick <-- Oak'], [:click, 'Assign'], [:click, 'Apply'])
    assert_equal [220, 200, 150], colour('Brick')
    assert_equal 2, calls(:save_model_matl_to_folder).size
    backup = Dir.glob(File.join(ZEV_TEST_ROOT, '**', 'ZEV_SKP_MATERIAL_RESET', 'Brick.skm')).first
    assert_equal brick_before[:color], ZevHostScripts.skm_values(backup)[:color].to_a
    assert_equal 2, @model.undo_record.size

    # The host's undo takes each Apply back as one step.
    assert @model.undo
    assert_equal [150, 100, 50], colour('Brick')
    assert @model.undo
    assert_equal brick_before, @model.materials['Brick'].state
  end

  def test_clearing_assignments
    assign('Brick' => 'Oak')
    assert_match(/"Clear"/, line_of(5553), 'one assignment')
    drive([:click, 'Clear'], [:answer, 'Cancel'])
    assert_includes messages.last, "Clear Assignment from Material: 'Brick'?"
    assert_match(/"Brick <-- Oak"/, ZEV_Headless.dump(picker))
    # The replace list's right click clears the selected rows' assignments.
    drive([:right_click, '31014', 'Brick <-- Oak'], [:answer, 'OK'])
    assert_includes messages.last, 'Clear Assignment from selected Material: Brick?'
    refute_match(/<--/, ZEV_Headless.dump(picker))
    assert_match(/31023 .*disabled/, line_of(31023), 'nothing to apply')
    drive([:double_click, '31014'])
    assert_includes messages.last, 'No Materials in the model were selected to replace.'
  end

  def test_several_rows_take_one_assignment_and_odd_names_reach_the_scripts_as_data
    assign({})
    drive([:select, '31013', 'Oak'], [:select, '31014', 'Brick'], [:ctrl_select, '31014', ODD_NAME],
          [:double_click, '31014'], [:click, 'Apply'])
    assert_equal [150, 100, 50], colour('Brick')
    assert_equal [150, 100, 50], colour(ODD_NAME), 'the name arrived whole'
    assert_includes calls(:save_model_matl_to_folder).map { |c| c[1] }, ODD_NAME
    assert_equal [ODD_NAME], @model.materials.names.grep(/Tom/)
  end

  def test_new_materials_are_proposed_named_and_added
    @z.dll_call_select_material
    drive([:click, '31066'], [:click, 'OK'])
    assert_equal 'Material1', @model.materials.current&.name
    # A name the model has already: asked again, and the entered name becomes the next proposal.
    drive([:click, '31066'], [:set_text, 'slx_new_material_name', 'Brick'], [:click, 'OK'], [:answer, 'Retry'],
          [:click, 'OK'])
    assert_includes messages.last, "Material named: 'Brick' already exists in model."
    assert_equal 'Brick1', @model.materials.current&.name
    drive([:click, '31066'], [:set_text, 'slx_new_material_name', ODD_NAME + '2'], [:click, 'OK'])
    assert_equal ODD_NAME + '2', @model.materials.current&.name
    drive([:click, '31066'], [:click, 'OK'])
    assert_equal 'Material2', @model.materials.current&.name, 'Material1 is taken now'
    drive([:click, '31066'], [:click, 'Cancel'])
    assert_equal 8, @model.materials.length, 'a cancelled dialog adds nothing'
  end

  def test_renaming_a_model_material_from_the_list_menu
    @z.dll_call_select_material
    drive([:select, '31013', 'Brick'], [:right_click, '31013'], [:menu, 'Rename'],
          [:set_text, '5605', 'Glass'], [:click, 'OK'])
    assert_includes messages.last, "Material name: 'Glass' is already being used in this model."
    assert_empty @model.undo_record
    drive([:right_click, '31013'], [:menu, 'Rename'], [:set_text, '5605', ' Brick '], [:click, 'OK'])
    assert_includes messages.last, "Material name: 'Brick' was not changed."
    drive([:right_click, '31013'], [:menu, 'Rename'], [:set_text, '5605', "Red \#{brick}'"], [:click, 'OK'])
    assert_nil @model.materials['Brick']
    assert_equal [200, 30, 30], colour("Red \#{brick}'")
    assert_equal ['ZEV Rename material'], @model.undo_record.map { |op| op[:name] }
    assert_match(/Red #\{brick\}'/, ZEV_Headless.dump(picker))
  end

  def test_a_library_material_is_added_under_a_name_of_its_own
    @z.dll_call_select_material
    drive([:select, '31009', 'Wood'], [:click, 'List'], [:select, '31013', 'Oak'])
    name = @z.dll_call_get_global_String('sff_material_name') # the name inside the material file
    add(name, [1, 2, 3])
    drive([:click, '31063'])
    added = calls(:add_selected_material_to_model).last
    assert_equal "#{name}1", added[1]['sff_material_name']
    assert_equal [1, 2, 3], colour(name), 'the model material of that name is left alone'
    assert_equal "#{name}1", @model.materials.current.name
  end

  def test_added_library_materials_count_on_from_a_trailing_number_of_two_characters_or_more
    # Each Edit adds a material, so the names taken grow from case to case.
    # A lone last digit is no counter, nor is a number inside the name.
    cases = { 'Wood' => 'Wood1', 'Wood 12' => 'Wood3', 'Wood2' => 'Wood21', '2x4 Oak' => '2x4 Oak1',
              'Oak 2x4' => 'Oak 2x41' }
    cases.each_key do |name|
      skm("Names/#{name}.skm", [5, 5, 5])
      add(name, [1, 1, 1])
    end
    @z.dll_call_select_material
    drive([:select, '31009', 'Names'], [:click, 'List'])
    cases.each do |name, expected|
      drive([:select, '31013', name], [:click, '31063'])
      assert_equal expected, calls(:add_selected_material_to_model).last[1]['sff_material_name'], name
    end
  end

  def test_the_host_selects_a_material_by_name
    assert_equal true, @z.dll_call_set_model_material('Glass', 'Glass'), 'no picker: nothing to do'
    @z.dll_call_select_material
    assert_equal true, @z.dll_call_set_model_material('Glass', 'Glass')
    rows = line_of(31013)
    assert_match(/= 5 items, selected [1-4]/, rows)
    assert_equal 'Glass', @z.dll_call_get_global_String('sff_material_display_name')
    drive([:select, '45075', 1])
    @z.dll_call_set_model_material(ODD_NAME, ODD_NAME)
    assert_match(/selected [0-3]/, line_of(31014))
  end
end
