# The extension's script functions as the module runs them by name: reachable with and without
# the command prefix, the settings they read, what their callers rely on, and names with quotes
# arriving as data.
require 'support/zev_test_helper'

class TestScriptFunctions < Minitest::Test
  include ZevTestHelpers

  def setup
    @z = ZEV_VosTools.new
    @z.dll_call_init('', '', 'VosTools', 0, '17')
    Sketchup.active_model = Sketchup::Model.new
    ZevHostScripts.tools = @z
    ZevHostScripts.calls.clear
    @folder = File.join(ZEV_TEST_ROOT, 'drive_c', 'scripts')
    FileUtils.mkdir_p(@folder)
  end

  def teardown = Sketchup.active_model = nil

  # Runs the function as the module does: its call text through the module's Ruby runner.
  def run_function(name, *args) = ZEV_Bridge.run_rb_command(ZEV_Bridge.rb_command_call(name, args))

  def calls_named(name) = ZevHostScripts.calls.select { |c| c[0] == name }

  def test_material_functions_see_the_settings_and_the_new_material_becomes_current
    @z.dll_call_set_global_String('sff_material_name', 'Brick')
    @z.dll_call_set_global_String('sff_material_path', 'color')
    { 'iff_material_red' => 200, 'iff_material_grn' => 100, 'iff_material_blu' => 50 }.each { |k, v| @z.dll_call_set_global_int(k, v) }
    @z.dll_call_set_global_double('rff_material_alpha', 0.75)
    run_function('set_material_globals')
    seen = calls_named(:set_material_globals).last[1]
    assert_equal ['Brick', 200, 0.75], seen.values_at('sff_material_name', 'iff_material_red', 'rff_material_alpha')
    %w[set_material_globals_no_stop place_selected_material select_material rb_load_material_styles].each do |f|
      run_function(f)
      assert_equal 1, calls_named(f.to_sym).size, f
    end
    run_function('add_selected_material_to_model')
    current = Sketchup.active_model.materials.current
    assert_equal 'Brick', current.name
    assert_equal [200, 100, 50], [current.color.red, current.color.green, current.color.blue]
    assert_in_delta 0.75, current.alpha
  end

  def test_the_command_prefix_reaches_the_same_functions
    @z.dll_call_init('ZevHostScripts.', '', 'VosTools', 0, '17')
    run_function('select_material')
    assert_equal [[:rb_eval, 'ZevHostScripts.select_material'], [:select_material]], ZevHostScripts.calls
  end

  def test_model_material_pictures_come_back_through_settings
    texture_file = File.join(@folder, 'oak.png')
    File.binwrite(texture_file, ZevHostScripts.png(4, 4, [120, 80, 40]))
    oak = Sketchup::Material.new('Oak')
    oak.texture = Sketchup::Texture.new(texture_file, 24.0, 12.0)
    Sketchup.active_model.materials.add('Oak', oak)
    @z.dll_call_set_global_String('sff_model_matl_name', 'Oak')
    run_function('rb_save_image_for_model_material')
    assert_equal 24.0, @z.dll_call_get_global_double('rff_skp_material_xscale')
    assert_equal 12.0, @z.dll_call_get_global_double('rff_skp_material_yscale')
    assert_equal texture_file, @z.dll_call_get_global_String('sff_skp_material_image')
    assert_equal 'Oak.png', run_function('save_colorized_texture_thumbnail', 'Oak', 'C:/scripts/thumbs/'.tap { FileUtils.mkdir_p(File.join(@folder, 'thumbs')) })
    assert File.exist?(File.join(@folder, 'thumbs', 'Oak.png'))
    assert_equal '', run_function('save_colorized_texture_thumbnail', 'Plain', 'C:/scripts/')
  end

  def test_material_files_round_trip_and_names_with_quotes_arrive_as_data
    name = %q(O'Brien's "red" #{oak} \\ tile)
    m = Sketchup::Material.new(name, Sketchup::Color.new(10, 20, 30))
    m.alpha = 0.5
    Sketchup.active_model.materials.add(name, m)
    run_function('save_model_matl_to_folder', name, 'C:/scripts')
    run_function('save_model_matl_thumbnail_to_folder', name, 'C:/scripts')
    escaped = ZevHostScripts.escape_name(name)
    assert File.exist?(File.join(@folder, "#{escaped}.skm"))
    assert File.exist?(File.join(@folder, "#{escaped}.png"))
    run_function('import_skm', "C:/scripts/#{escaped}.skm", 'Imported')
    imported = Sketchup.active_model.materials['Imported']
    assert_equal [10, 20, 30], [imported.color.red, imported.color.green, imported.color.blue]
    assert_in_delta 0.5, imported.alpha
    assert_equal [:import_skm, "C:/scripts/#{escaped}.skm", 'Imported'], ZevHostScripts.calls.last
    run_function('rename_material', 'Imported', "It's new")
    assert Sketchup.active_model.materials["It's new"]
    assert_nil Sketchup.active_model.materials['Imported']
    run_function('apply_different_model_material_to_sketchup_material', name, "It's new", '')
    assert_in_delta 0.5, Sketchup.active_model.materials["It's new"].alpha
  end

  def test_views_and_components
    path = 'C:/scripts/views/front.jpg'
    run_function('save_model_image', path)
    assert_equal "\xFF\xD8".b, File.binread(File.join(@folder, 'views', 'front.jpg'), 2)
    { 'eye_x' => 10, 'eye_y' => -20, 'eye_z' => 5, 'up_z' => 1, 'fov' => 40 }.each do |k, v|
      @z.dll_call_set_global_double("rlx_camera_#{k}", v.to_f)
    end
    run_function('rb_set_view2')
    view = Sketchup.active_model.active_view
    assert_equal [10.0, -20.0, 5.0], view.camera.eye.to_a
    assert_equal 40.0, view.field_of_view
    @z.dll_call_set_global_String('sff_skp_spartno', 'AB-12')
    run_function('rb_lib_select_place')
    assert_equal 'AB-12', calls_named(:rb_lib_select_place).last[1]['sff_skp_spartno']
    @z.dll_call_set_global_String('sff_skp_scomponent', 'C:/parts/Chair_Oak.skp')
    run_function('rb_lib_select_save_thumbnail')
    assert File.exist?(@z.dll_call_get_global_String('sff_skp_thumbnail'))
    Sketchup.active_model.definitions.add('Chair', Sketchup::ComponentDefinition.new('Chair'))
    @z.dll_call_set_global_String('srb_cur_definition', 'Chair')
    run_function('select_definition_instances')
    assert_equal ['Chair'], Sketchup.active_model.selection.map(&:name)
    run_function('delete_definition_instances')
    assert_nil Sketchup.active_model.definitions['Chair']
  end
end
