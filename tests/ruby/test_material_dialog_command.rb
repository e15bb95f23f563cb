# The material dialog's command in a dialog file: its material sub-commands show the dialog's
# settings again, any other does nothing.
require 'support/zev_test_helper'

def rb_change_material_name
  ZevHostScripts.vostools.dll_call_set_global_String('svode_matl_name', 'Second')
end

class TestMaterialDialogCommand < Minitest::Test
  include ZevTestHelpers

  def teardown = ZEV_Headless.clear

  def test_material_sub_commands_show_the_settings_again
    z = start_dialog_module
    %w[matl_color matl_trans matl_refl special_function].each do |sub|
      write_dcl('vode', 'vode_matl.dcl', <<~DCL)
        vode_matl : dialog {
            label = "Material";
            edit_box { sid = "name"; global = "svode_matl_name"; }
            push_button { sid = "init"; label = "Init";
                          command { rb_change_material_name(); dc_select_material("x", "init"); } }
            push_button { sid = "other"; label = "Other";
                          command { rb_change_material_name(); dc_select_material("x", "enable_buttons"); } }
            push_button { sid = "refresh"; label = "Refresh";
                          command { rb_change_material_name(); dc_select_material("x", "#{sub}"); } }
            push_button { sid = "IDCANCEL"; label = "Cancel"; }
        }
      DCL
      z.dll_call_set_global_String('svode_matl_name', 'First')
      ZEV_Headless.clear
      [[:click, 'init'], [:dump], [:click, 'other'], [:dump], [:click, 'refresh'], [:dump], [:click, 'Cancel']]
        .each { |a| ZEV_Headless.queue(*a) }
      assert_equal 2, z.dll_call_load_dialog('vode_matl')
      dumps = ZEV_Headless.events.select { |e| e.start_with?('dump: ') }
      assert_equal 3, dumps.size
      assert_includes dumps[0], '"First"', "#{sub}: init shows nothing again"
      assert_includes dumps[1], '"First"', "#{sub}: neither does another sub-command"
      assert_includes dumps[2], '"Second"', sub
    end
  end
end
