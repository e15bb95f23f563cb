# Loads the built extension the way the host does, with every folder of the module pointed at
# a temporary root, and the Ruby stand-in of the host in place first.
require 'fileutils'
require 'tmpdir'

ZEV_TEST_ROOT = Dir.mktmpdir('zev_ruby_')
ENV['ZEV_ROOT'] = ZEV_TEST_ROOT
ENV['ZEV_DRIVE_C'] = File.join(ZEV_TEST_ROOT, 'drive_c')
%w[ZEV_APPDATA ZEV_LOCAL_APPDATA ZEV_COMMON_APPDATA ZEV_DOCUMENTS ZEV_DESKTOP ZEV_PROFILE ZEV_PROGRAM_FILES
   ZEV_PROGRAM_FILES_X86 ZEV_WINDOWS_DIR TEMP ZEV_DEBUG_OUTPUT].each { |v| ENV.delete(v) }
FileUtils.mkdir_p(ENV['ZEV_DRIVE_C'])
at_exit { FileUtils.rm_rf(ZEV_TEST_ROOT) }

require_relative 'sketchup'
require 'ZEV_VosTools_22_2015'
require 'minitest/autorun'

module ZevTestHelpers
  # The application folder of the dialog suites; dialog files go in its appl/<app>/dcl.
  DIALOG_APP_FOLDER = File.join(ZEV_TEST_ROOT, 'application')

  # A module started for the application "VosTools" with the dialog suites' application folder,
  # and the common control file holding the OK button that dialog files name.
  def start_dialog_module(ok_attributes = '')
    z = ZEV_VosTools.new
    z.dll_call_init('', '', 'VosTools', 0, '17')
    assert z.dll_call_set_application_folder(DIALOG_APP_FOLDER, '')
    write_dcl('comm', 'comm_vode_common.dcl', "comm_ok : push_button { label = \"OK\"; sid = \"IDOK\";#{ok_attributes} }\n")
    ZEV_Headless.clear
    z
  end

  # The project's application folder: the product's dialog files in examples/appl/<app>/dcl.
  PRODUCT_APP_FOLDER = File.expand_path('../../../examples', __dir__)

  # A module started for the application "VosTools" with the product's dialog files.
  def start_product_module
    z = ZEV_VosTools.new
    z.dll_call_init('', '', 'VosTools', 0, '17')
    assert z.dll_call_set_application_folder(PRODUCT_APP_FOLDER, '')
    ZEV_Headless.clear
    z
  end

  # The product module bound to the host's scripts, over a model holding one material ("Oak
  # Board"): what the writers of saved views and material styles need.
  def start_product_module_with_a_model
    z = start_product_module
    ZevHostScripts.tools = z
    ZevHostScripts.calls.clear
    @model = Sketchup::Model.new('C:/Models/House.skp')
    @model.materials.add('Oak Board', Sketchup::Material.new('Oak Board', Sketchup::Color.new(150, 100, 50)))
    Sketchup.active_model = @model
    z
  end

  # Where the module keeps the user's saved views and material styles.
  def saved_views_folder = c_path('C:\\Users\\root\\AppData\\Roaming\\ZEV\\Saved Views')
  def material_styles_folder = c_path('C:\\Users\\root\\AppData\\Roaming\\ZEV\\Material Styles')

  # Queues a save of the current view under the name through the saved views' save dialog.
  def queue_view_save(name)
    ZEV_Headless.queue(:click, 'Save Current View')
    ZEV_Headless.queue(:set_text, 'view_name', name) if name
    ZEV_Headless.queue(:click, 'OK')
  end

  # Queues a save of the model's materials as a style through the styles' save dialog.
  def queue_style_save(name, category = nil)
    ZEV_Headless.queue(:click, 'Save Style...')
    ZEV_Headless.queue(:set_text, 'style_category', category) if category
    ZEV_Headless.queue(:set_text, 'style_name', name)
    ZEV_Headless.queue(:click, 'OK')
  end

  # A value of the registry store's hive file: the text of "name" = ... under the key.
  def registry_value(hive, key, name)
    file = File.join(ZEV_TEST_ROOT, 'registry', "#{hive}.hive")
    return nil unless File.file?(file)

    in_key = false
    File.readlines(file, chomp: true).each do |line|
      if line.start_with?('[')
        in_key = line[1..-2].casecmp?(key)
      elsif in_key && line.downcase.start_with?("\"#{name.downcase}\" = ")
        return line.split(' = ', 2)[1]
      end
    end
    nil
  end

  def write_dcl(app, name, text)
    folder = File.join(DIALOG_APP_FOLDER, 'appl', app, 'dcl')
    FileUtils.mkdir_p(folder)
    File.binwrite(File.join(folder, name), text)
  end

  # The Linux path of a Windows path on the test's drive C.
  def c_path(windows_path)
    File.join(ENV['ZEV_DRIVE_C'], windows_path.sub(/\A[cC]:/, '').tr('\\', '/'))
  end

  # Runs the block with the collector stressed: values held by the module must survive it.
  def with_gc_stress
    GC.stress = true
    yield
  ensure
    GC.stress = false
  end

  def debug_lines_during
    ZEV_Bridge.clear_debug_output
    yield
    ZEV_Bridge.debug_output
  end
end
