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
