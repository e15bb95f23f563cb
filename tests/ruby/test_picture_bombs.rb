# Pictures shown small, from Ruby: files of a few hundred kilobytes that claim or cost far more
# picture than they hold, through a dialog's image box, a model's thumbnail, the component
# library and the material picker. Each is refused before its pixels are decoded, or costs what
# a small picture costs.
require 'support/zev_test_helper'
require 'support/picture_bombs'
require 'support/png_picture'

class TestPictureBombs < Minitest::Test
  include ZevTestHelpers

  # Image data that inflates to a gigabyte past the rows: seconds of work when it is inflated.
  DEEP_MB = 1024
  # Processor time (not wall time, which a busy machine stretches) a call may take beyond the
  # same call over an ordinary picture.
  SLACK = 0.5
  # The most a small picture's call may raise the process's peak memory by, in megabytes.
  PEAK_MB = 40

  def teardown
    ZEV_Bridge.trace_switches(false, false, false, false, false)
    ZEV_Headless.clear
    Sketchup.active_model = nil
  end

  def cpu_seconds
    start = Process.clock_gettime(Process::CLOCK_PROCESS_CPUTIME_ID)
    yield
    Process.clock_gettime(Process::CLOCK_PROCESS_CPUTIME_ID) - start
  end

  # How far the block raises the process's peak resident memory, in megabytes (the kernel's
  # peak is reset first).
  def peak_growth_mb
    File.write('/proc/self/clear_refs', '5')
    before = File.read('/proc/self/status')[/VmHWM:\s*(\d+)/, 1].to_i
    yield
    (File.read('/proc/self/status')[/VmHWM:\s*(\d+)/, 1].to_i - before) / 1024.0
  end

  def snapshot_rows(caption)
    path = File.join(ZEV_TEST_ROOT, 'bombs.png')
    window = ZEV_Headless.windows.find { |c| c.start_with?(caption) }
    assert ZEV_Headless.snapshot(window, path), ZEV_Headless.windows.inspect
    PngPicture.new(path).rgb_rows
  end

  def test_an_image_box_refuses_what_claims_too_much_and_shows_the_rest_at_a_small_cost
    z = start_dialog_module
    images = File.join(DIALOG_APP_FOLDER, 'appl', 'vode', 'images')
    FileUtils.mkdir_p(images)
    {
      'plain.png' => PictureBombs.png_inflating_past_its_rows(1, 1, 0),
      'screen.gif' => PictureBombs.gif_with_a_large_screen(12_000, 12_000, 61_000),
      'sky.hdr' => PictureBombs.radiance_picture(4096, 4096),
      'deep.png' => PictureBombs.png_inflating_past_its_rows(1, 1, DEEP_MB),
      'cmyk.jpg' => PictureBombs.progressive_jpeg(4096, 4096, 4),
      'colour.jpg' => PictureBombs.progressive_jpeg(4096, 4096, 3)
    }.each { |name, bytes| File.binwrite(File.join(images, name), bytes) }
    write_dcl('vode', 'vode_bombs.dcl', <<~DCL)
      vode_bombs : dialog {
          label = "Bombs"; modeless = 1;
          image_box { sid = "pic"; width = 10; height = 4; }
          button_row { push_button { sid = "IDCANCEL"; label = "Cancel"; } }
      }
    DCL
    assert_equal 0, z.dll_call_load_dialog('vode_bombs')
    ZEV_Bridge.trace_switches(true, false, false, false, false)
    plain = cpu_seconds { z.dll_call_load_image('vode_bombs', 'pic', 'vode', 'plain.png') }
    [
      # The true-colour picture of a GIF's whole screen, for one pixel of frame.
      ['screen.gif', 'Picture of 12000 x 12000 is larger than the 4096 x 4096 allowed here'],
      # An HDR picture's thumbnail is twice as wide as high: refused before the converter starts.
      ['sky.hdr', 'Picture of 8192 x 4096 is larger than the 4096 x 4096 allowed here'],
      # A picture of one pixel whose image data goes on for a gigabyte: shown, and the rest not inflated.
      ['deep.png', nil, [0, 0, 0]],
      # Progressive JPEGs of 4096 x 4096, CMYK (each pixel darkened by its black) and colour: shown
      # from their DC values, not from every coefficient of the picture.
      ['cmyk.jpg', nil, [64, 64, 64]],
      ['colour.jpg', nil, [128, 128, 128]]
    ].each do |file, refusal, colour|
      z.dll_call_load_image('vode_bombs', 'pic', 'vode', 'plain.png')
      lines = nil
      cpu = nil
      peak = peak_growth_mb do
        cpu = cpu_seconds { lines = debug_lines_during { z.dll_call_load_image('vode_bombs', 'pic', 'vode', file) } }
      end
      assert_operator peak, :<, PEAK_MB, file
      assert_operator cpu, :<, plain + SLACK, file
      if refusal
        assert(lines.any? { |l| l.include?("Picture not shown: ") && l.include?("#{file}: #{refusal}") }, lines.inspect)
      else
        assert(lines.none? { |l| l.include?('Picture not shown') }, lines.inspect)
        assert_operator snapshot_rows('Bombs').flatten(1).count(colour), :>, 20, "#{file} fills the box"
      end
    end
    assert_empty Dir.glob(File.join(ZEV_TEST_ROOT, '**', 'HDRI Images', '*')), 'the converter never ran'
  end

  def test_a_png_whose_data_inflates_past_its_rows_costs_a_small_picture_wherever_it_is_shown
    pictures = { 'Plain' => PictureBombs.png_inflating_past_its_rows(32, 32, 0),
                 'Deep' => PictureBombs.png_inflating_past_its_rows(32, 32, DEEP_MB) }
    %i[model_thumbnail component_library material_picker].each do |path|
      cpu = send(path, pictures)
      assert_operator cpu['Deep'], :<, cpu['Plain'] + SLACK, path
    end
  end

  # The thumbnail of a model file that carries the picture, written as a PNG.
  def model_thumbnail(pictures)
    z = ZEV_VosTools.new
    FileUtils.mkdir_p(c_path('C:\\models'))
    pictures.to_h do |name, png|
      File.binwrite(c_path("C:\\models\\#{name}.skp"), "model header\0".b + png + "\0model body".b)
      cpu = cpu_seconds do
        assert_equal true, z.dll_call_get_skp_thumbnail("C:\\models\\#{name}.skp", "C:\\models\\#{name}.png", 16, 16)
      end
      assert_equal [16, 16], File.binread(c_path("C:\\models\\#{name}.png"), 8, 16).unpack('NN')
      [name, cpu]
    end
  end

  # A component library of a category for each picture (the folder "Plains" gives "Plain" for
  # "Plain_Chair.skp"), each listed and its model chosen.
  def component_library(pictures)
    caption = 'VosTools - Select SketchUp Component to Place'
    z = start_product_module
    Sketchup.active_model = Sketchup::Model.new
    library = File.join(ENV['ZEV_DRIVE_C'], 'components')
    pictures.each do |name, png|
      FileUtils.mkdir_p(File.join(library, "#{name}s"))
      File.binwrite(File.join(library, "#{name}s", "#{name}_Chair.skp"), "model header\0".b + png + "\0model body".b)
    end
    FileUtils.rm_f(File.join(ZEV_Bridge.os_path(z.dll_call_get_user_app_data_folder), 'VosR_components.csv'))
    z.dll_call_set_global_String('sff_skp_component_path', 'C:/components')
    z.dll_call_set_global_bool('bvos_use_opengl', false)
    z.dll_call_select_component
    cpu = pictures.keys.to_h do |name|
      [name, cpu_seconds do
        ZEV_Headless.queue(:select, '31009', name)
        ZEV_Headless.queue(:select, '31013', "#{name}_Chair")
        ZEV_Headless.drive(caption)
        assert_includes z.dll_call_get_global_String('sff_skp_fullpath'), "#{name}_Chair.skp"
      end]
    end
    ZEV_Headless.queue(:close)
    ZEV_Headless.drive(caption)
    cpu
  end

  # A material file for each picture, its thumbnail, in a category of its own, each category
  # listed with thumbnails and its material chosen.
  def material_picker(pictures)
    z = ZEV_VosTools.new
    z.dll_call_init('', '', 'VosTools', 0, '16')
    Sketchup.active_model = Sketchup::Model.new
    ZEV_Headless.clear
    library = File.join(ENV['ZEV_DRIVE_C'], 'materials')
    pictures.each do |name, png|
      FileUtils.mkdir_p(File.join(library, name))
      doc = %(<mat:material type="0" name="#{name}" colorRed="150" colorGreen="100" colorBlue="50"/>)
      File.binwrite(File.join(library, name, "#{name}.skm"),
                    ZevHostScripts.zip([['doc_thumbnail.png', png], ['document.xml', doc]]))
    end
    FileUtils.rm_f(File.join(ZEV_Bridge.os_path(z.dll_call_get_user_app_data_folder), 'VosR_materials.csv'))
    z.dll_call_set_global_String('sff_skp_materials_folder', 'C:/materials')
    z.dll_call_set_global_int('ivos_cur_select_material_tab', 0)
    assert_equal true, z.dll_call_select_material
    picker = ZEV_Headless.windows.find { |c| c.include?('Select Material') }
    cpu = pictures.keys.to_h do |name|
      [name, cpu_seconds do
        ZEV_Headless.queue(:select, '31009', name)
        ZEV_Headless.queue(:click, 'Thumbnails')
        ZEV_Headless.queue(:select, '31013', 0)
        ZEV_Headless.drive(picker)
        assert_equal name, z.dll_call_get_global_String('sff_material_display_name')
      end]
    end
    ZEV_Headless.queue(:close)
    ZEV_Headless.drive(picker)
    cpu
  end
end
