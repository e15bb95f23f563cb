# Mail and web scripts from Ruby: the error report's "Send Email" opens the e-mail dialog, the
# driver fills it and the message arrives at a real SMTP server on loopback; a dialog command asks
# a web script on PHP's web server for the advertisement picture and shows it.
require 'support/zev_test_helper'
require 'support/mail_peers'

class TestMail < Minitest::Test
  include ZevTestHelpers

  PRODUCT_DIALOGS = File.expand_path('../../examples/appl/zev/dcl', __dir__)

  def setup
    @z = start_dialog_module
    FileUtils.mkdir_p(File.join(DIALOG_APP_FOLDER, 'appl', 'zev'))
    FileUtils.cp_r(PRODUCT_DIALOGS, File.join(DIALOG_APP_FOLDER, 'appl', 'zev'))
    @peers = []
  end

  def teardown
    @peers.each(&:stop)
    %w[ZEV_SMTP_HOST ZEV_SMTP_PORT ZEV_SMTP_USER ZEV_SMTP_PASSWORD ZEV_WEB_HOST].each { |v| ENV.delete(v) }
    ZEV_Headless.clear
  end

  def smtp_server
    server = MailPeers.start_smtp(File.join(ZEV_TEST_ROOT, "smtp#{@peers.size}"), user: 'mailer@zev.test',
                                                                                   password: 'secret 1')
    @peers << server
    ENV['ZEV_SMTP_HOST'] = '127.0.0.1'
    ENV['ZEV_SMTP_PORT'] = server.port.to_s
    ENV['ZEV_SMTP_USER'] = 'mailer@zev.test'
    ENV['ZEV_SMTP_PASSWORD'] = 'secret 1'
    server
  end

  def queue_the_support_mail(sender2: 'ann@zev.test')
    ZEV_Headless.queue(:click, 'More...')
    ZEV_Headless.queue(:click, 'Send Email')
    ZEV_Headless.queue(:set_text, 'sender_name', 'Ann Example')
    ZEV_Headless.queue(:set_text, 'sender', 'ann@zev.test')
    ZEV_Headless.queue(:set_text, 'sender2', sender2)
    ZEV_Headless.queue(:click, 'send')
  end

  def test_send_email_of_the_error_report_reaches_the_mail_server
    server = smtp_server
    queue_the_support_mail
    assert_raises(Exception) { ZEV_Bridge.fail(:cpp) }
    assert_equal 0, ZEV_Headless.pending, ZEV_Headless.events.inspect
    messages = server.messages
    assert_equal 1, messages.size, ZEV_Headless.events.inspect
    message = messages.first
    assert_includes message, "From: Ann Example <ann@zev.test>\r\n"
    assert_includes message, "To: Quorvane Support Request<support@quorvane-systems.example>\r\n"
    assert_includes message, "Subject: VosTools Quorvane Support Request\r\n"
    assert_match(/\r\n\r\nI received  this Error message while running VosTools Version: .*\r\n\r\nError: /m, message)
    assert_includes server.envelopes.first, '"login": "mailer@zev.test"'
    assert ZEV_Headless.events.include?('dialog closed: Send Email - VosTools')
  end

  def test_a_send_that_fails_keeps_the_dialog_open_and_says_why
    queue_the_support_mail(sender2: 'ann@zev.tesT')
    assert_raises(Exception) { ZEV_Bridge.fail(:cpp) }
    reports = ZEV_Headless.events.grep(/\Aerror report: /)
    assert(reports.any? { |e| e.end_with?('email addresses do not match') }, reports.inspect)

    ZEV_Headless.clear
    queue_the_support_mail
    assert_raises(Exception) { ZEV_Bridge.fail(:cpp) }
    reports = ZEV_Headless.events.grep(/\Aerror report: /)
    assert(reports.any? { |e| e.end_with?('Cannot send email - no mail server is set (ZEV_SMTP_HOST)') }, reports.inspect)
  end

  def test_the_advertisement_picture_comes_from_the_web_script
    web = MailPeers.start_php(File.join(ZEV_TEST_ROOT, 'web'))
    @peers << web
    ENV['ZEV_WEB_HOST'] = "127.0.0.1:#{web.port}"
    FileUtils.mkdir_p(File.join(web.folder, 'ads'))
    picture = File.join(web.folder, 'ads', 'VosTools.jpg')
    assert system('convert', '-size', '24x10', 'xc:rgb(20,20,230)', picture), 'convert made the picture'
    write_dcl('vode', 'vode_ad.dcl', <<~DCL)
      vode_ad : dialog {
          label = "Ad %";
          image_box { sid = "ad"; width = 24; height = 10; }
          push_button { sid = "fetch"; label = "Fetch"; command = dc_get_ad("ad"); }
          push_button { sid = "IDCANCEL"; label = "Cancel"; }
      }
    DCL
    before = File.join(ZEV_TEST_ROOT, 'before.png')
    after = File.join(ZEV_TEST_ROOT, 'after.png')
    ZEV_Headless.queue(:snapshot, before)
    ZEV_Headless.queue(:click, 'fetch')
    ZEV_Headless.queue(:snapshot, after)
    ZEV_Headless.queue(:click, 'Cancel')
    assert_equal 2, @z.dll_call_load_dialog('vode_ad')
    downloaded = Dir[File.join(ZEV_TEST_ROOT, '**', 'get_ad.jpg')]
    assert_equal 1, downloaded.size
    assert_equal File.binread(picture), File.binread(downloaded.first)
    refute_equal File.binread(before), File.binread(after), 'the image box shows the picture'

    # A product without a picture: the download fails and the box stays as it was.
    File.delete(picture)
    ZEV_Headless.queue(:snapshot, before)
    ZEV_Headless.queue(:click, 'fetch')
    ZEV_Headless.queue(:snapshot, after)
    ZEV_Headless.queue(:click, 'Cancel')
    assert_equal 2, @z.dll_call_load_dialog('vode_ad')
    assert_equal File.binread(before), File.binread(after)
  end
end
