# Saved views through their dialog, driven as a user would: saving the model's current view as a
# picture whose comment carries the camera, reading it back and applying it to the model,
# pictures without a view, and choosing a view for rendering.
require 'support/zev_test_helper'

class TestSavedViews < Minitest::Test
  include ZevTestHelpers

  def setup
    @z = start_product_module
    ZevHostScripts.tools = @z
    ZevHostScripts.calls.clear
    @model = Sketchup::Model.new('C:/Models/House.skp')
    Sketchup.active_model = @model
    camera = @model.active_view.camera
    camera.eye = Geom::Point3d.new(120, -340.5, 60)
    camera.target = Geom::Point3d.new(120, -339.5, 60)
    camera.up = Geom::Vector3d.new(0, 0, 1)
    @views = saved_views_folder
    FileUtils.rm_rf(@views)
    %w[slx_saved_camera_full slx_view_category slx_view_name].each { |n| @z.dll_call_set_global_String(n, '') }
  end

  def teardown
    Sketchup.active_model = nil
  end

  def comment_of(path) = `rdjpgcom '#{path}'`
  def global(name) = @z.dll_call_get_global_String(name)
  def message_boxes = ZEV_Headless.events.grep(/\Amessage box: /)

  # Saves the current view under the name through the save dialog.
  def save_view(name) = queue_view_save(name)

  def test_the_current_view_is_saved_with_its_camera_in_the_pictures_comment
    save_view('Front')
    ZEV_Headless.queue(:click, 'Cancel')
    assert_equal 2, @z.dll_call_load_dialog('vostools_saved_views'), ZEV_Headless.events.inspect
    picture = File.join(@views, 'House', 'Front.jpg')
    assert File.file?(picture), Dir.glob("#{ZEV_TEST_ROOT}/**/*.jpg").inspect
    comment = comment_of(picture)
    assert_includes comment, "*@Zyn;View:\n*@Zyn;Persp: 1\n*@Zyn;Eye: (120, -340.5, 60)\n"
    assert_includes comment, "*@Zyn;Dir: (0, 1, 0)\n"
    refute_includes comment, 'Height:'
    assert_equal 'Front', global('slx_new_camera_name')
    # The picture's pixels are the host's.
    assert_equal '0', `compare -metric AE '#{picture}' '#{File.join(__dir__, '..', 'data', 'image', 'view.jpg')}' null: 2>&1`
  end

  def test_new_views_are_numbered_and_a_blank_name_or_a_refused_overwrite_saves_nothing
    save_view(nil)
    ZEV_Headless.queue(:click, 'Cancel')
    @z.dll_call_load_dialog('vostools_saved_views')
    assert File.file?(File.join(@views, 'House', 'View 1.jpg'))
    FileUtils.cp(File.join(@views, 'House', 'View 1.jpg'), File.join(@views, 'House', 'View 2.jpg'))
    @z.dll_call_set_global_String('slx_view_name', '')
    ZEV_Headless.clear
    save_view(nil)
    ZEV_Headless.queue(:click, 'Cancel')
    @z.dll_call_load_dialog('vostools_saved_views')
    assert File.file?(File.join(@views, 'House', 'View 3.jpg'))

    ZEV_Headless.clear
    save_view('**??')
    save_view('View 1')
    ZEV_Headless.queue(:answer, 'Cancel')
    ZEV_Headless.queue(:click, 'Cancel')
    @z.dll_call_load_dialog('vostools_saved_views')
    boxes = message_boxes.join("\n")
    assert_includes boxes, 'Save Style error: Could not use blank Style name.'
    assert_includes boxes, "Saved View exists: Saved View: 'View 1' already exists. OK to Overwrite?"
    assert_equal 3, Dir.glob(File.join(@views, 'House', '*.jpg')).size
  end

  def test_a_browsed_view_is_read_and_applied_to_the_model
    @model.active_view.camera.perspective = false
    @model.active_view.camera.height = 48.605
    save_view('Plan')
    ZEV_Headless.queue(:click, 'Cancel')
    @z.dll_call_load_dialog('vostools_saved_views')
    picture = File.join(@views, 'House', 'Plan.jpg')
    assert_includes comment_of(picture), "*@Zyn;Height: 1.234567m (48.605000\")\n"

    # The model moves on; the saved view brings its camera back.
    @model.active_view.camera.eye = Geom::Point3d.new(0, 0, 0)
    @model.active_view.camera.perspective = true
    ZEV_Headless.clear
    ZEV_Headless.queue(:click, 'Browse...')
    ZEV_Headless.queue(:file, picture)
    ZEV_Headless.queue(:click, 'Apply to Model')
    ZEV_Headless.queue(:click, 'Cancel')
    @z.dll_call_load_dialog('vostools_saved_views')
    camera = @model.active_view.camera
    assert_equal [120.0, -340.5, 60.0], camera.eye.to_a
    assert_equal [120.0, -339.5, 60.0], camera.target.to_a
    assert_equal false, camera.perspective
    assert_in_delta 48.605, camera.height, 1e-9
    assert_equal 'Parallel View, Ht: 48.605000"', global('slx_camera_persp')
    assert_equal 'Plan', global('slx_camera_name')
  end

  def test_pictures_without_a_view_and_parallel_views_without_a_height_are_told
    plain = File.join(ZEV_TEST_ROOT, 'plain.jpg')
    FileUtils.cp(File.join(__dir__, '..', 'data', 'image', 'view.jpg'), plain)
    old = File.join(ZEV_TEST_ROOT, 'old parallel.jpg')
    FileUtils.cp(plain, old)
    system('wrjpgcom', '-replace', '-comment', "*@Zyn;View:\n*@Zyn;Persp: 0\n*@Zyn;Eye: (1, 2, 3)\n", plain, out: "#{old}.tmp")
    File.rename("#{old}.tmp", old)
    ZEV_Headless.queue(:click, 'Browse...')
    ZEV_Headless.queue(:file, plain)
    ZEV_Headless.queue(:click, 'Browse...')
    ZEV_Headless.queue(:file, old)
    ZEV_Headless.queue(:answer, 'OK')
    ZEV_Headless.queue(:click, 'Cancel')
    @z.dll_call_load_dialog('vostools_saved_views')
    boxes = message_boxes.join("\n")
    assert_includes boxes, "Use Saved View: No Saved View information was found in:\n\n#{plain}\n\nView information is only saved in images rendered with Zyn."
    assert_includes boxes, "Load Saved View: The selected image is a Parallel Camera view\nthat was saved before we started saving the\ncamera height"
    assert_equal 'old parallel', global('slx_camera_name')
  end

  def test_a_view_is_chosen_for_rendering_but_not_the_unsaved_one
    save_view('Chosen')
    ZEV_Headless.queue(:click, 'Save Current View')
    ZEV_Headless.queue(:click, 'Cancel') # the save dialog: the current view stays shown
    ZEV_Headless.queue(:click, 'Use for Rendering') # it has no name yet
    ZEV_Headless.queue(:click, 'Browse...')
    ZEV_Headless.queue(:file, File.join(@views, 'House', 'Chosen.jpg'))
    ZEV_Headless.queue(:click, 'Use for Rendering')
    assert_equal 2, @z.dll_call_load_dialog('vostools_saved_views')
    assert_includes message_boxes.join("\n"), 'Saved Views: Select a Saved View to use for rendering.'
    assert_equal true, @z.dll_call_get_global_bool('blx_use_saved_camera')
    assert_equal 'Chosen', global('slx_saved_camera')
    assert_match(/Chosen\.jpg\z/, global('slx_saved_camera_full'))
  end

  def test_the_tree_shows_categories_and_the_thumbnails_of_the_chosen_one
    picture = File.join(__dir__, '..', 'data', 'image', 'view.jpg')
    ['House/Front', 'House/Back', 'House/Floor 1/Kitchen', 'Barn/Side', 'Loose'].each do |view|
      target = File.join(@views, "#{view}.jpg")
      FileUtils.mkdir_p(File.dirname(target))
      system('wrjpgcom', '-comment', "*@Zyn;View:\n*@Zyn;Persp: 1\n*@Zyn;Eye: (#{view.size}, 0, 0)\n", picture, out: target)
    end
    [0, 1].each do |mode|
      @z.dll_call_set_global_int('ilx_cameras_mode', mode)
      ZEV_Headless.clear
      ZEV_Headless.queue(:dump)                        # the model's category, chosen at the start
      ZEV_Headless.queue(:select, 'tree_select', ' Floor 1')
      ZEV_Headless.queue(:dump)
      ZEV_Headless.queue(:select, 'thumbnail', 0)
      ZEV_Headless.queue(:click, 'Apply to Model')
      ZEV_Headless.queue(:click, 'Cancel')
      @z.dll_call_load_dialog('vostools_saved_views')
      start, nested = ZEV_Headless.events.select { |e| e.start_with?('dump: ') }
      assert_match(/SysTreeView32 .* 3 items, selected " House"/, start) # House, Floor 1, Barn: none for a loose view
      assert_match(/cl_thumbnail_box .* 3 items/, start)               # its sub-folder's views too
      assert_match(/selected " Floor 1"/, nested)
      assert_match(/cl_thumbnail_box .* 1 items/, nested)               # the nested folder itself
      assert_equal 'Kitchen', global('slx_camera_name')
      assert_equal 'House\\Floor 1', global('selected_model_name')
      assert_equal ['House/Floor 1/Kitchen'.size.to_f, 0.0, 0.0], @model.active_view.camera.eye.to_a
    end
  end
end
