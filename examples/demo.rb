# The demo: the host loads the extension, starts it for one application of the family, and the
# module tells what it knows and writes a trace line to its log file.
require 'support/sketchup' # the stand-in of the host's object model

Sketchup.active_model = Sketchup::Model.new('C:\\Projects\\Demo House.skp')
require 'ZEV_VosTools_22_2015'

vos = ZEV_VosTools.new
vos.dll_call_init('ZevHostScripts.', '', 'Lumivex Zyn', 2, '17') # millimetres, host version 17

puts 'ZEV_VosTools started'
puts "  application      #{vos.dll_call_get_application_string('application_name')}"
puts "  build code       #{vos.dll_call_get_application_string('application_build')}"
puts "  version level    #{vos.dll_call_get_application_string('version_version')}"
puts "  methods          #{ZEV_VosTools.instance_methods(false).size}"
puts 'Folders'
{
  'documents' => :dll_call_get_my_documents_folder,
  'user folder' => :dll_call_get_user_folder,
  'ZEV user folder' => :dll_call_get_zev_user_folder,
  'application data' => :dll_call_get_user_app_data_folder,
  'ZEV app data' => :dll_call_get_zev_app_data_folder,
  'project folder' => :dll_call_get_project_folder,
  'reports' => :dll_call_get_report_folder,
  'install folder' => :dll_call_get_install_folder,
  'program files' => :dll_call_get_program_files
}.each { |label, method| puts format('  %-17s%s', label, vos.send(method)) }

# Traces go to the log file once its switch is on.
ZEV_Bridge.trace_switches(false, false, false, true, false)
ZEV_Bridge.trace(10, 2, "Demo of #{vos.dll_call_get_application_string('application_name')} for model " \
                        "#{Sketchup.active_model.path}")
log = ZEV_Bridge.log_file
puts 'Log file'
puts "  #{log}"
puts "  (on this system: #{ZEV_Bridge.os_path(log)})"
puts File.read(ZEV_Bridge.os_path(log)).gsub("\r\n", "\n").lines.map { |l| "    | #{l}" }.join

# Settings: declared with a save type and a default; a profile setting outlives the process.
vos.dll_call_preset_global_int('idemo_run_count', 'p', 0, 0)            # kept in the profile
vos.dll_call_preset_global_String('sdemo_last_model', 'p', '(none)', 0)
vos.dll_call_preset_global_COLORREF('cdemo_back', 'd', 0xFFFFFF, 0)     # kept with the model
runs = vos.dll_call_get_global_int('idemo_run_count') + 1
last_model = vos.dll_call_get_global_String('sdemo_last_model')
vos.dll_call_set_global_int('idemo_run_count', runs)
vos.dll_call_set_global_String('sdemo_last_model', Sketchup.active_model.path)
vos.dll_call_set_global_COLORREF('cdemo_back', '#336699')
puts 'Settings'
puts "  this is run      #{runs} of the demo#{runs == 1 ? ' (run it again: the count is kept)' : ''}"
puts "  last model       #{last_model}"
puts "  save types       #{%w[idemo_run_count cdemo_back].map { |n| "#{n}: #{vos.dll_call_get_global_save_type(n)}" }.join(', ')}"
puts "  model settings   #{vos.dll_call_get_globals(true, false)}"
vos.dll_call_reset_globals
puts "  after a reset    cdemo_back = #{format('0x%06x', vos.dll_call_get_global_COLORREF('cdemo_back'))}"
vos.dll_call_putini('Demo', 'last_run', Time.now.strftime('%Y-%m-%d %H:%M:%S'), '')
puts "  application INI  last run #{vos.dll_call_getini('Demo', 'last_run', '?', '')}"

# The dialog road: a dialog file in the application folder, the user's actions queued for the
# headless window system, the dialog run modal, and the settings it brought back.
def ZevHostScripts.rb_demo_preview(dialog, control)
  puts "  (Ruby) rb_demo_preview called by #{dialog} / #{control}"
end
vos.dll_call_set_application_folder(__dir__, '')
png = ENV['ZEV_DEMO_PNG'] || File.expand_path('../build/demo_dialog.png', __dir__)
ZEV_Headless.clear
ZEV_Headless.queue(:set_text, 'title', 'Garden view')
ZEV_Headless.queue(:select, 'size', '1920 x 1080')
ZEV_Headless.queue(:check, 'shadows', 1)
ZEV_Headless.queue(:click, 'best')
ZEV_Headless.queue(:snapshot, png)
ZEV_Headless.queue(:click, 'preview')
ZEV_Headless.queue(:click, 'OK')
result = vos.dll_call_load_dialog('demo_render')
puts 'Dialog demo_render'
puts "  result           #{result} (#{{ 1 => 'OK', 2 => 'Cancel' }[result] || 'open'})"
puts "  title            #{vos.dll_call_get_global_String('sdemo_title')}"
puts "  image size       #{vos.dll_call_get_global_int('idemo_size')}"
puts "  shadows          #{vos.dll_call_get_global_bool('bdemo_shadows')}"
puts "  quality          #{vos.dll_call_get_global_int('idemo_quality')}"
puts "  model callbacks  #{ZevHostScripts.calls.map(&:first).grep(/globals/).join(', ')}"
puts "  seen by the user #{ZEV_Headless.events.grep(/dialog (opened|closed)/).join('; ')}"
puts "  picture          #{png}" if File.exist?(png)
