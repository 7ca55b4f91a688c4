// Runs when a document of a page is ready: wires the site's login form, remember-me box and
// external links to the launcher's bridge "jshelper". The handlers use the global jshelper only
// when the player acts, by which time the channel is connected. The form's selectors are the
// ones src/siterules/loginform.cpp names.
new QWebChannel(qt.webChannelTransport, function (channel) {
    window.jshelper = channel.objects.jshelper;
    if (jshelper === undefined) { console.warn('jshelper is undefined'); }
    else { console.warn('jshelper is awesome'); }
    if ($('#vxgcl_login_form_username').length) { }
    else { jshelper.saveSuccessfulLogin(); }
    if ($('.vxgcl_remember_me_checkbox').length) { jshelper.initRememberCheckBoxTriggered(); }
    jshelper.getLoginToFill(fillSavedLoginAtFirstAction);
    if (typeof triggeredSaveUserID === 'function') { triggeredSaveUserID(); }
});
// One saved login: its name now, its password only at the player's first pointer or key press
// in the form (caught on the window before the page's own handlers on the form), so that no
// script of the page reads it earlier. A submission while the password is on its way is held
// and made again once it is in: that is the player's own Log in or Return, never the launcher's.
function fillSavedLoginAtFirstAction(saved) {
    var nameField = document.getElementById('vxgcl_login_form_username');
    var passwordField = document.getElementById('vxgcl_login_form_password');
    if (!saved || !saved.userName || !nameField || !passwordField || !passwordField.form) { return; }
    if (nameField.value !== '' || passwordField.value !== '') { return; }
    var form = passwordField.form;
    var userName = saved.userName;
    var ownPlaceholder = passwordField.getAttribute('placeholder');
    var asking = false, held = false, heldSubmitter = null;
    nameField.value = userName;
    passwordField.setAttribute('placeholder', saved.placeholder);
    function restorePlaceholder() {
        if (ownPlaceholder === null) { passwordField.removeAttribute('placeholder'); }
        else { passwordField.setAttribute('placeholder', ownPlaceholder); }
    }
    function holdSubmission(event) {
        if (event.target !== form) { return; }
        if (!asking) { window.removeEventListener('submit', holdSubmission, true); return; }
        event.preventDefault();
        event.stopImmediatePropagation();
        held = true;
        heldSubmitter = event.submitter || null;
    }
    function submitHeld() {
        try { form.requestSubmit(heldSubmitter); } catch (error) { form.requestSubmit(); }
    }
    function firstAction(event) {
        if (!event.isTrusted || !(event.target instanceof Node) || !form.contains(event.target)) { return; }
        window.removeEventListener('pointerdown', firstAction, true);
        window.removeEventListener('keydown', firstAction, true);
        asking = true;
        jshelper.getLoginPassword(userName, function(password) {
            asking = false;
            window.removeEventListener('submit', holdSubmission, true);
            restorePlaceholder();
            var fill = password !== '' && nameField.value === userName && passwordField.value === '';
            if (fill) { passwordField.value = password; }
            if (held && passwordField.value !== '') { submitHeld(); }
        });
    }
    window.addEventListener('pointerdown', firstAction, true);
    window.addEventListener('keydown', firstAction, true);
    window.addEventListener('submit', holdSubmission, true);
}
$('#vxgcl_login_form_username').blur(function() {
    if ($(this).val() !== '') {
        jshelper.getLoginPassword($(this).val(), function(password) {
            $('#vxgcl_login_form_password').val(password);
        });
    }
});
$('#vxgcl_login_form_username').bind('change keyup',function() {
    if ($(this).val() !== '') { jshelper.onLoginInputChange($(this).val()); }
});
$('#vxgcl_login_form_username').click(function() {
    if ($(this).val() === '') { jshelper.getLoginUsername($(this).offset(), $(this).width()); }
});
$('.vxgcl_remember_me_checkbox').change(function(event) {
    jshelper.onRememberCheckBoxTriggered(event.target.checked);
});
$('.vxgcl_login_form').submit(function() {
    var username = $('#vxgcl_login_form_username').val();
    var password = $('#vxgcl_login_form_password').val();
    if (username.length === 0 || password.length === 0) { return; }
    jshelper.submit(username, password);
});
function openExternalLink(url) { jshelper.openExternalLink(url); };
$('.externalLinks a').each(function() {
    this.onclick = function() { openExternalLink(this.href); return false };
    this.target = '';
});
function saveUserID(userId, instanceId) { jshelper.saveUserID(userId, instanceId); };
