# Tab dialogs from Ruby: tabs chosen by index and by the user, the current tab's name, sub-dialogs
# kept once loaded, and answers for controls that are no tab controls.
require 'support/zev_test_helper'

ENV['ZEV_APPDATA'] = 'C:\\AppData'

$tab_calls = []
def rb_tab_test_note(*args) = ($tab_calls << args)
def rb_tab_test_current = ($tab_calls << [$tab_tools.dll_call_get_current_tab_name('vode_tabs', 'subdlg')])

class TestTabs < Minitest::Test
  include ZevTestHelpers

  def setup
    @z = $tab_tools = start_dialog_module
    $tab_calls.clear
    %w[light shadow extra].each do |page|
      write_dcl('vode', "vode_#{page}.dcl", <<~DCL)
        vode_#{page} : dialog {
            label = "#{page}"; modeless = 1; fixed_location = 1;
            tab_command = rb_tab_test_note("shown", "%dlg%");
            edit_box { sid = "e"; global = "svode_#{page}"; }
        }
      DCL
    end
  end

  def teardown
    @z.dll_call_unload_dialog('vode_tabs')
    ZEV_Headless.clear
  end


  def tab_dialog(kind: 'tab_ctrl', modeless: 1)
    write_dcl('vode', 'vode_tabs.dcl', <<~DCL)
      vode_tabs : dialog {
          label = "Tabs %"; modeless = #{modeless};
          #{kind} { sid = "subdlg"; global = "ivode_tab"; width = 220; height = 120;
              init_command { dc_add_tab("Light", "vode_light"); dc_add_tab("Shadow", "vode_shadow");
                             dc_add_tab("Extra", "vode_extra"); dc_start_tab(); }
              command = dc_do_tab(); }
          button_row {
              push_button { sid = "which"; label = "Which"; command = rb_tab_test_current(); }
              push_button { sid = "IDCANCEL"; label = "Cancel"; }
          }
      }
    DCL
  end

  def test_ruby_chooses_tabs_and_names_the_current_one
    ZEV_Bridge.trace_switches(true, false, false, false, false)
    tab_dialog
    @z.dll_call_set_global_int('ivode_tab', 1)
    assert_equal 0, @z.dll_call_load_dialog('vode_tabs')
    assert_equal 'vode_shadow', @z.dll_call_get_current_tab_name('vode_tabs', 'subdlg')
    assert_nil @z.dll_call_do_tab('vode_tabs', 'subdlg', 2)
    assert_equal 'vode_extra', @z.dll_call_get_current_tab_name('vode_tabs', 'subdlg')
    assert_equal 'vode_extra', @z.dll_call_get_global_String('stab_current_tab')
    assert @z.dll_call_is_dialog_up('vode_light') == false, 'an unchosen tab is never loaded'
    assert_nil @z.dll_call_do_tab('vode_tabs', 'subdlg', 1)
    assert_equal [%w[shown vode_shadow], %w[shown vode_extra], %w[shown vode_shadow]], $tab_calls
    # A tab shown again is the dialog loaded the first time.
    assert_equal 1, ZEV_Bridge.debug_output.count { |l| l.include?('Load New sub dialog') && l.include?('vode_shadow') }
  ensure
    ZEV_Bridge.trace_switches(false, false, false, false, false)
  end

  def test_controls_that_are_no_tab_controls
    tab_dialog
    assert_equal 0, @z.dll_call_load_dialog('vode_tabs')
    assert_equal(-1, @z.dll_call_do_tab('vode_tabs', 'which', 0))
    assert_equal(-1, @z.dll_call_do_tab('vode_nothing', 'subdlg', 0))
    assert_nil @z.dll_call_get_current_tab_name('vode_tabs', 'which')
    assert_nil @z.dll_call_get_current_tab_name('vode_nothing', 'subdlg')
  end

  def test_a_tab_control_with_no_current_tab_raises
    write_dcl('vode', 'vode_bare.dcl', <<~DCL)
      vode_bare : dialog { label = "Bare %"; modeless = 1; tab_ctrl { sid = "subdlg"; width = 100; height = 60; } }
    DCL
    assert_equal 0, @z.dll_call_load_dialog('vode_bare')
    caught = assert_raises(Exception) { @z.dll_call_get_current_tab_name('vode_bare', 'subdlg') }
    assert_equal Exception, caught.class
    assert_equal 'Unknown error during Quorvane DLL CALL', caught.message
  ensure
    @z.dll_call_unload_dialog('vode_bare')
  end

  def test_the_user_picks_a_tab_of_either_tab_control_kind
    %w[tab_ctrl button_tab_control].each do |kind|
      tab_dialog(kind: kind, modeless: 0)
      $tab_calls.clear
      @z.dll_call_set_global_int('ivode_tab', 0)
      ZEV_Headless.queue(:select, 'subdlg', 'Extra')
      ZEV_Headless.queue(:click, 'which')
      ZEV_Headless.queue(:click, 'Cancel')
      assert_equal 2, @z.dll_call_load_dialog('vode_tabs'), kind
      assert_equal 2, @z.dll_call_get_global_int('ivode_tab'), kind
      assert_equal [%w[shown vode_light], %w[shown vode_extra], ['vode_extra']], $tab_calls, kind
    end
  end

  def test_values_typed_on_the_current_page_are_collected
    [0, 1].each do |modeless|
      write_dcl('vode', 'vode_tabs.dcl', <<~DCL)
        vode_tabs : dialog {
            label = "Tabs %"; modeless = #{modeless};
            tab_ctrl { sid = "subdlg"; global = "ivode_tab"; width = 220; height = 120;
                init_command { dc_add_tab("Light", "vode_light"); dc_add_tab("Shadow", "vode_shadow"); dc_start_tab(); }
                command = dc_do_tab(); }
            comm_ok;
        }
      DCL
      @z.dll_call_set_global_int('ivode_tab', 1)
      if modeless.zero?
        ZEV_Headless.queue(:set_text, 'e', 'typed and confirmed')
        ZEV_Headless.queue(:click, 'OK')
        assert_equal 1, @z.dll_call_load_dialog('vode_tabs')
        assert_equal 'typed and confirmed', @z.dll_call_get_global_String('svode_shadow')
      else
        assert_equal 0, @z.dll_call_load_dialog('vode_tabs')
        @z.dll_call_set_item_text('vode_shadow', 'e', 'collected by name')
        assert @z.dll_call_dialog_do_getvals('vode_tabs')
        assert_equal 'collected by name', @z.dll_call_get_global_String('svode_shadow')
        @z.dll_call_set_item_text('vode_shadow', 'e', 'closed by Ruby')
        assert @z.dll_call_unload_dialog('vode_tabs')
        assert_equal 'closed by Ruby', @z.dll_call_get_global_String('svode_shadow')
      end
    end
  end

  def test_the_last_page_of_a_wizard_is_collected_when_it_finishes
    %w[one two].each_with_index do |page, i|
      finish = i == 1 ? 'finish_label = "Finish"; finish_command = rb_tab_test_note("finish");' : ''
      write_dcl('vode', "vode_step_#{page}.dcl", <<~DCL)
        vode_step_#{page} : dialog {
            label = "#{page}"; modeless = 1; fixed_location = 1; #{finish}
            edit_box { sid = "e_#{page}"; global = "svode_step_#{page}"; }
        }
      DCL
    end
    write_dcl('vode', 'vode_wizard.dcl', <<~DCL)
      vode_wizard : dialog {
          label = "Wizard %";
          tab_ctrl { sid = "subdlg"; global = "ivode_step"; width = 220; height = 120;
              init_command { dc_add_tab("One", "vode_step_one"); dc_add_tab("Two", "vode_step_two"); dc_start_tab(); } }
          push_button { sid = "next"; label = "Next"; command = dc_sel_tab(-1, "subdlg"); }
      }
    DCL
    @z.dll_call_set_global_int('ivode_step', 0)
    ZEV_Headless.queue(:set_text, 'e_one', 'first page')
    ZEV_Headless.queue(:click, 'next')
    ZEV_Headless.queue(:set_text, 'e_two', 'last page')
    ZEV_Headless.queue(:click, 'next')
    assert_equal 1, @z.dll_call_load_dialog('vode_wizard')
    assert_equal 0, ZEV_Headless.pending
    assert_equal [['finish']], $tab_calls
    assert_equal 'first page', @z.dll_call_get_global_String('svode_step_one')
    assert_equal 'last page', @z.dll_call_get_global_String('svode_step_two')
  end
end
