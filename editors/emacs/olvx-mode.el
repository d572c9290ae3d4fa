;;; olvx-mode.el --- Major mode for OLVX text macro files  -*- lexical-binding: t; -*-

;; Version: 3.0.0
;; Keywords: languages
;; Package-Requires: ((emacs "27.1"))

;;; Commentary:

;; Text macro files of the Olvan editor, as olvx converts them: highlighting of every spelling
;; of a command name, key specs, labels, strings, numbers, character codes and comments; `*'
;; comments; indentation of the lines of a body; and olvx-lsp as the language server of eglot
;; (diagnostics, quick fixes, completion, hover, formatting).
;;
;;   (require 'olvx-mode)        ; *.omt, and files whose content is macros
;;   (add-hook 'olvx-mode-hook #'eglot-ensure)

;;; Code:

(defgroup olvx nil
  "OLVX text macro files."
  :group 'languages
  :prefix "olvx-")

(defcustom olvx-indent 8
  "Columns by which the lines of a body after its first are indented."
  :type 'integer)

(defcustom olvx-lsp-program "olvx-lsp"
  "The olvx-lsp program: a name looked up on `exec-path', or a full file name."
  :type 'string)

;; The lists below are written from the command and key tables; do not edit them by hand.
;; BEGIN generated keywords (make editor-keywords), from the command and key tables.
(defconst olvx-command-regexp
  "\\_<\\(?:T_*o_*g_*g_*l_*e_*S_*o_*r_*t_*C_*a_*s_*e_*I_*n_*s_*e_*n_*s_*i_*t_*i_*v_*e_*\\|T_*o_*g_*g_*l_*e_*P_*r_*i_*n_*t_*L_*i_*n_*e_*N_*u_*m_*b_*e_*r_*s_*\\|T_*o_*g_*g_*l_*e_*S_*o_*r_*t_*D_*e_*s_*c_*e_*n_*d_*i_*n_*g_*\\|S_*e_*t_*P_*r_*i_*n_*t_*L_*i_*n_*e_*S_*p_*a_*c_*i_*n_*g_*\\|T_*o_*g_*g_*l_*e_*E_*n_*t_*e_*r_*M_*a_*t_*c_*h_*i_*n_*g_*\\|S_*e_*t_*P_*r_*i_*n_*t_*L_*e_*f_*t_*M_*a_*r_*g_*i_*n_*\\|T_*o_*g_*g_*l_*e_*S_*h_*o_*w_*C_*u_*r_*r_*C_*h_*a_*r_*\\|S_*e_*t_*A_*u_*t_*o_*I_*n_*d_*e_*n_*t_*M_*o_*d_*e_*\\|S_*e_*t_*P_*r_*i_*n_*t_*B_*o_*t_*M_*a_*r_*g_*i_*n_*\\|S_*e_*t_*P_*r_*i_*n_*t_*T_*o_*p_*M_*a_*r_*g_*i_*n_*\\|T_*o_*g_*g_*l_*e_*C_*e_*n_*t_*e_*r_*F_*i_*n_*d_*s_*\\|H_*o_*r_*i_*z_*o_*n_*t_*a_*l_*W_*i_*n_*d_*o_*w_*\\|S_*e_*t_*P_*r_*i_*n_*t_*P_*a_*g_*e_*S_*i_*z_*e_*\\|T_*o_*g_*g_*l_*e_*P_*r_*i_*n_*t_*P_*a_*u_*s_*e_*\\|T_*o_*g_*g_*l_*e_*T_*a_*b_*s_*E_*x_*p_*a_*n_*d_*\\|C_*u_*r_*r_*e_*n_*t_*F_*i_*l_*e_*n_*a_*m_*e_*\\|i_*s_*C_*u_*r_*s_*o_*r_*I_*n_*B_*l_*o_*c_*k_*\\|M_*a_*k_*e_*B_*o_*t_*O_*f_*S_*c_*r_*e_*e_*n_*\\|M_*a_*k_*e_*C_*t_*r_*O_*f_*S_*c_*r_*e_*e_*n_*\\|M_*a_*k_*e_*T_*o_*p_*O_*f_*S_*c_*r_*e_*e_*n_*\\|R_*e_*s_*t_*o_*r_*e_*S_*e_*t_*t_*i_*n_*g_*s_*\\|S_*e_*t_*W_*o_*r_*d_*W_*r_*a_*p_*M_*o_*d_*e_*\\|S_*h_*o_*w_*E_*n_*t_*r_*y_*S_*c_*r_*e_*e_*n_*\\|T_*o_*g_*g_*l_*e_*S_*m_*a_*r_*t_*T_*a_*b_*s_*\\|C_*h_*a_*n_*g_*e_*F_*i_*l_*e_*n_*a_*m_*e_*\\|D_*e_*f_*a_*u_*l_*t_*W_*o_*r_*d_*S_*e_*t_*\\|M_*a_*c_*r_*o_*Q_*u_*i_*t_*F_*a_*l_*s_*e_*\\|M_*a_*r_*k_*B_*l_*o_*c_*k_*B_*e_*g_*i_*n_*\\|S_*e_*t_*P_*r_*i_*n_*t_*D_*e_*v_*i_*c_*e_*\\|S_*e_*t_*V_*a_*r_*T_*a_*b_*S_*t_*o_*p_*s_*\\|T_*o_*g_*g_*l_*e_*W_*o_*r_*d_*W_*r_*a_*p_*\\|U_*n_*d_*o_*C_*u_*r_*s_*o_*r_*l_*i_*n_*e_*\\|U_*n_*k_*n_*o_*w_*n_*C_*o_*m_*m_*a_*n_*d_*\\|A_*p_*p_*e_*n_*d_*S_*c_*r_*b_*u_*f_*f_*\\|C_*o_*p_*y_*O_*v_*e_*r_*B_*l_*o_*c_*k_*\\|F_*i_*r_*s_*t_*N_*o_*n_*W_*h_*i_*t_*e_*\\|M_*a_*c_*r_*o_*Q_*u_*i_*t_*T_*r_*u_*e_*\\|M_*a_*r_*k_*C_*h_*a_*r_*a_*c_*t_*e_*r_*\\|T_*o_*g_*g_*l_*e_*B_*o_*x_*D_*r_*a_*w_*\\|T_*o_*g_*g_*l_*e_*B_*o_*x_*T_*y_*p_*e_*\\|T_*o_*g_*g_*l_*e_*T_*a_*b_*s_*O_*u_*t_*\\|T_*o_*g_*g_*l_*e_*V_*a_*r_*T_*a_*b_*s_*\\|E_*x_*e_*c_*u_*t_*e_*S_*c_*r_*a_*p_*\\|G_*o_*t_*o_*B_*l_*o_*c_*k_*B_*e_*g_*\\|G_*o_*t_*o_*B_*l_*o_*c_*k_*E_*n_*d_*\\|M_*a_*r_*k_*B_*l_*o_*c_*k_*E_*n_*d_*\\|P_*r_*e_*v_*P_*o_*s_*i_*t_*i_*o_*n_*\\|R_*e_*s_*i_*z_*e_*W_*i_*n_*d_*o_*w_*\\|S_*a_*v_*e_*S_*e_*t_*t_*i_*n_*g_*s_*\\|S_*e_*t_*C_*t_*a_*b_*w_*i_*d_*t_*h_*\\|S_*e_*t_*P_*t_*a_*b_*W_*i_*d_*t_*h_*\\|S_*e_*t_*S_*c_*r_*e_*e_*n_*O_*f_*f_*\\|S_*h_*r_*i_*n_*k_*W_*i_*n_*d_*o_*w_*\\|S_*p_*a_*c_*e_*s_*T_*o_*T_*a_*b_*s_*\\|S_*t_*o_*r_*e_*S_*c_*r_*b_*u_*f_*f_*\\|T_*a_*b_*s_*T_*o_*S_*p_*a_*c_*e_*s_*\\|T_*o_*g_*g_*l_*e_*B_*a_*k_*u_*p_*s_*\\|T_*o_*g_*g_*l_*e_*I_*n_*d_*e_*n_*t_*\\|T_*o_*g_*g_*l_*e_*I_*n_*s_*e_*r_*t_*\\|C_*l_*o_*s_*e_*W_*i_*n_*d_*o_*w_*\\|C_*u_*r_*s_*o_*r_*R_*i_*g_*h_*t_*\\|D_*e_*l_*e_*t_*e_*B_*l_*o_*c_*k_*\\|F_*i_*n_*d_*R_*e_*p_*l_*a_*c_*e_*\\|i_*s_*E_*m_*p_*t_*y_*L_*i_*n_*e_*\\|i_*s_*F_*i_*r_*s_*t_*L_*i_*n_*e_*\\|M_*a_*c_*r_*o_*R_*e_*c_*o_*r_*d_*\\|S_*c_*r_*e_*e_*n_*R_*i_*g_*h_*t_*\\|S_*e_*t_*S_*c_*r_*e_*e_*n_*O_*n_*\\|S_*e_*t_*S_*o_*u_*n_*d_*O_*f_*f_*\\|T_*o_*g_*g_*l_*e_*E_*G_*A_*4_*3_*\\|U_*n_*m_*a_*r_*k_*B_*l_*o_*c_*k_*\\|A_*l_*t_*W_*o_*r_*d_*S_*e_*t_*\\|A_*s_*c_*i_*i_*C_*h_*a_*r_*t_*\\|C_*e_*n_*t_*e_*r_*L_*i_*n_*e_*\\|C_*u_*r_*s_*o_*r_*D_*o_*w_*n_*\\|C_*u_*r_*s_*o_*r_*L_*e_*f_*t_*\\|D_*e_*l_*S_*c_*r_*b_*u_*f_*f_*\\|D_*r_*o_*p_*A_*n_*c_*h_*o_*r_*\\|G_*e_*t_*S_*c_*r_*b_*u_*f_*f_*\\|G_*o_*t_*o_*C_*o_*l_*u_*m_*n_*\\|G_*r_*a_*b_*S_*c_*r_*e_*e_*n_*\\|G_*r_*o_*w_*W_*i_*n_*d_*o_*w_*\\|I_*n_*s_*e_*r_*t_*D_*a_*t_*e_*\\|I_*n_*s_*e_*r_*t_*L_*i_*n_*e_*\\|I_*n_*s_*e_*r_*t_*T_*i_*m_*e_*\\|i_*s_*C_*u_*r_*r_*C_*h_*a_*r_*\\|i_*s_*L_*a_*s_*t_*L_*i_*n_*e_*\\|M_*a_*c_*r_*o_*B_*e_*g_*i_*n_*\\|M_*a_*c_*r_*o_*W_*r_*i_*t_*e_*\\|M_*a_*r_*k_*C_*o_*l_*u_*m_*n_*\\|N_*e_*x_*t_*W_*i_*n_*d_*o_*w_*\\|P_*r_*e_*v_*W_*i_*n_*d_*o_*w_*\\|P_*r_*i_*n_*t_*B_*l_*o_*c_*k_*\\|P_*r_*i_*n_*t_*E_*j_*e_*c_*t_*\\|R_*e_*p_*e_*a_*t_*F_*i_*n_*d_*\\|S_*c_*r_*e_*e_*n_*L_*e_*f_*t_*\\|S_*c_*r_*o_*l_*l_*D_*o_*w_*n_*\\|S_*e_*t_*I_*n_*s_*M_*o_*d_*e_*\\|S_*e_*t_*R_*m_*a_*r_*g_*i_*n_*\\|S_*e_*t_*S_*o_*u_*n_*d_*O_*n_*\\|S_*e_*t_*T_*a_*b_*T_*y_*p_*e_*\\|S_*h_*i_*f_*t_*R_*i_*g_*h_*t_*\\|T_*o_*g_*g_*l_*e_*S_*w_*a_*p_*\\|W_*r_*i_*t_*e_*B_*l_*o_*c_*k_*\\|Z_*o_*o_*m_*W_*i_*n_*d_*o_*w_*\\|B_*a_*c_*k_*s_*p_*a_*c_*e_*\\|B_*e_*g_*S_*c_*r_*e_*e_*n_*\\|C_*o_*p_*y_*B_*l_*o_*c_*k_*\\|D_*e_*l_*L_*t_*W_*o_*r_*d_*\\|D_*e_*l_*R_*t_*W_*o_*r_*d_*\\|E_*n_*d_*S_*c_*r_*e_*e_*n_*\\|F_*i_*l_*l_*B_*l_*o_*c_*k_*\\|i_*s_*B_*e_*g_*L_*i_*n_*e_*\\|i_*s_*E_*n_*d_*L_*i_*n_*e_*\\|L_*i_*s_*t_*F_*i_*l_*e_*s_*\\|M_*a_*c_*r_*o_*Q_*u_*i_*t_*\\|M_*a_*c_*r_*o_*R_*e_*a_*d_*\\|M_*o_*v_*e_*B_*l_*o_*c_*k_*\\|O_*n_*e_*W_*i_*n_*d_*o_*w_*\\|P_*a_*s_*t_*e_*O_*v_*e_*r_*\\|Q_*u_*i_*c_*k_*H_*e_*l_*p_*\\|R_*e_*a_*d_*B_*l_*o_*c_*k_*\\|R_*e_*p_*e_*a_*t_*C_*m_*d_*\\|S_*h_*i_*f_*t_*L_*e_*f_*t_*\\|S_*p_*l_*i_*t_*L_*i_*n_*e_*\\|W_*o_*r_*d_*R_*i_*g_*h_*t_*\\|C_*u_*r_*s_*o_*r_*U_*p_*\\|D_*e_*l_*T_*o_*E_*o_*l_*\\|E_*d_*i_*t_*F_*i_*l_*e_*\\|G_*o_*t_*o_*L_*i_*n_*e_*\\|H_*a_*l_*f_*P_*g_*D_*n_*\\|H_*a_*l_*f_*P_*g_*U_*p_*\\|J_*o_*i_*n_*L_*i_*n_*e_*\\|K_*i_*l_*l_*F_*i_*l_*e_*\\|L_*i_*n_*e_*D_*o_*w_*n_*\\|M_*a_*i_*n_*M_*e_*n_*u_*\\|M_*a_*r_*k_*L_*i_*n_*e_*\\|M_*a_*r_*k_*W_*o_*r_*d_*\\|N_*e_*x_*t_*F_*i_*l_*e_*\\|N_*e_*x_*t_*P_*a_*r_*a_*\\|P_*a_*g_*e_*D_*o_*w_*n_*\\|P_*r_*e_*v_*F_*i_*l_*e_*\\|P_*r_*e_*v_*P_*a_*r_*a_*\\|P_*r_*i_*n_*t_*A_*l_*l_*\\|S_*a_*v_*e_*F_*i_*l_*e_*\\|S_*c_*r_*o_*l_*l_*U_*p_*\\|S_*e_*t_*E_*G_*A_*2_*5_*\\|S_*e_*t_*E_*G_*A_*4_*3_*\\|W_*o_*r_*d_*L_*e_*f_*t_*\\|W_*r_*a_*p_*P_*a_*r_*a_*\\|A_*d_*d_*L_*i_*n_*e_*\\|B_*e_*g_*F_*i_*l_*e_*\\|B_*e_*g_*L_*i_*n_*e_*\\|D_*e_*l_*L_*i_*n_*e_*\\|D_*u_*p_*L_*i_*n_*e_*\\|E_*n_*d_*F_*i_*l_*e_*\\|E_*n_*d_*L_*i_*n_*e_*\\|E_*n_*d_*P_*a_*r_*a_*\\|G_*e_*t_*P_*r_*e_*v_*\\|I_*n_*p_*u_*t_*C_*h_*\\|L_*i_*t_*e_*r_*a_*l_*\\|N_*e_*w_*F_*i_*l_*e_*\\|E_*s_*c_*a_*p_*e_*\\|G_*o_*B_*a_*c_*k_*\\|G_*P_*Q_*u_*i_*t_*\\|L_*i_*n_*e_*U_*p_*\\|P_*a_*g_*e_*U_*p_*\\|R_*e_*t_*u_*r_*n_*\\|U_*n_*K_*i_*l_*l_*\\|A_*l_*i_*g_*n_*\\|D_*e_*l_*C_*h_*\\|G_*E_*x_*i_*t_*\\|G_*F_*i_*l_*e_*\\|G_*S_*a_*v_*e_*\\|L_*o_*w_*e_*r_*\\|M_*a_*t_*c_*h_*\\|P_*a_*s_*t_*e_*\\|P_*a_*u_*s_*e_*\\|P_*Q_*u_*i_*t_*\\|P_*u_*r_*g_*e_*\\|S_*h_*e_*l_*l_*\\|T_*a_*b_*L_*t_*\\|T_*a_*b_*R_*t_*\\|U_*p_*p_*e_*r_*\\|C_*o_*p_*y_*\\|E_*x_*i_*t_*\\|F_*i_*l_*e_*\\|F_*i_*n_*d_*\\|F_*l_*i_*p_*\\|Q_*u_*i_*t_*\\|S_*o_*r_*t_*\\|C_*u_*t_*\\|D_*o_*s_*\\)\\_>"
  "Every spelling of a command name (matched without regard to case).")
(defconst olvx-jump-regexp
  "\\_<\\(?:J_*F_*a_*l_*s_*e_*\\|J_*T_*r_*u_*e_*\\|J_*u_*m_*p_*\\)\\_>"
  "Every spelling of a jump, which a label follows.")
(defconst olvx-key-names
  '("@greycursorright" "@greycursordown" "@greycursorleft" "@greycursorup" "^centercursor"
    "^cursorright" "centercursor" "^cursordown" "^cursorleft" "cursorright" "@backspace"
    "@greyenter" "^backspace" "^greyenter" "cursordown" "cursorleft" "@greyhome" "@greypgdn"
    "@greypgup" "^cursorup" "backspace" "greyenter" "@greydel" "@greyend" "@greyins" "cursorup"
    "@escape" "@enter" "@grey*" "@grey+" "@grey-" "@grey/" "^break" "^enter" "^grey*" "^grey+"
    "^grey-" "^grey/" "^prtsc" "escape" "^home" "^pgdn" "^pgup" "enter" "grey*" "grey+" "grey-"
    "#del" "#f10" "#f11" "#f12" "#ins" "#tab" "@f10" "@f11" "@f12" "@tab" "^del" "^end" "^f10"
    "^f11" "^f12" "^ins" "^tab" "home" "pgdn" "pgup" "#f1" "#f2" "#f3" "#f4" "#f5" "#f6" "#f7"
    "#f8" "#f9" "@f1" "@f2" "@f3" "@f4" "@f5" "@f6" "@f7" "@f8" "@f9" "^f1" "^f2" "^f3" "^f4"
    "^f5" "^f6" "^f7" "^f8" "^f9" "del" "end" "f10" "f11" "f12" "ins" "tab" "@'" "@," "@-" "@."
    "@/" "@0" "@1" "@2" "@3" "@4" "@5" "@6" "@7" "@8" "@9" "@;" "@=" "@[" "@\\" "@]" "@`" "@a"
    "@b" "@c" "@d" "@e" "@f" "@g" "@h" "@i" "@j" "@k" "@l" "@m" "@n" "@o" "@p" "@q" "@r" "@s"
    "@t" "@u" "@v" "@w" "@x" "@y" "@z" "^-" "^2" "^6" "^[" "^\\" "^]" "^a" "^b" "^c" "^d" "^e"
    "^f" "^g" "^h" "^i" "^j" "^k" "^l" "^m" "^n" "^o" "^p" "^q" "^r" "^s" "^t" "^u" "^v" "^w"
    "^x" "^y" "^z" "f1" "f2" "f3" "f4" "f5" "f6" "f7" "f8" "f9" "/" "`" "~")
  "The key names of a key spec, for completion.")
;; END generated keywords

(defconst olvx--key-spec-regexp
  (concat "\\`\\(?:" (regexp-opt olvx-key-names) "\\)\\(?:_[^ \t\n]*\\)?[ \t]+"
          "\\(?:" olvx-command-regexp "\\|" olvx-jump-regexp "\\|[\"'#]\\)")
  "The start of a line that defines a macro: a key name, then an item.")

(defvar olvx-mode-syntax-table
  (let ((table (make-syntax-table)))
    ;; The word characters of the macro language.
    (dolist (c '(?# ?: ?@ ?\\ ?^ ?_))
      (modify-syntax-entry c "_" table))
    (modify-syntax-entry ?\" "\"" table)
    (modify-syntax-entry ?' "\"" table)
    (modify-syntax-entry ?* "<" table)
    (modify-syntax-entry ?\n ">" table)
    (modify-syntax-entry ?& "." table)
    table)
  "Syntax table of `olvx-mode'.")

(defconst olvx-font-lock-keywords
  `((,olvx-jump-regexp (0 font-lock-keyword-face)
                       ("\\=[ \t]+\\(\\(?:\\sw\\|\\s_\\)+\\)" nil nil (1 font-lock-constant-face)))
    (,olvx-command-regexp . font-lock-builtin-face)
    ("^[^ \t\n*][^ \t\n]*" . font-lock-function-name-face)
    ("\\_<\\(?:\\sw\\|\\s_\\)*:\\_>" . font-lock-constant-face)
    ("\\_<[#\\\\][0-9]*\\_>" . font-lock-string-face)
    ("\\_<[0-9]\\(?:\\sw\\|\\s_\\)*" . font-lock-constant-face)
    ("&" . font-lock-preprocessor-face))
  "Highlighting of `olvx-mode', without regard to case.")

(defun olvx--continued-p ()
  "Whether the line before point's line ends with `&'."
  (save-excursion
    (forward-line -1)
    (end-of-line)
    (skip-chars-backward " \t\r")
    (eq (char-before) ?&)))

(defun olvx-indent-line ()
  "Indent the current line.
A line of a body goes to `olvx-indent', a key spec stays in column 0."
  (interactive)
  (let ((defines (save-excursion
                   (beginning-of-line)
                   (and (not (looking-at "[ \t]")) (not (looking-at "\\*"))
                        (not (eolp)) (not (olvx--continued-p))))))
    (unless defines
      (let ((in-body (save-excursion
                       (beginning-of-line)
                       (and (not (bobp))
                            (progn (forward-line -1)
                                   (not (looking-at "[ \t]*$")))))))
        (when (or in-body (save-excursion (beginning-of-line) (looking-at "[ \t]")))
          (let ((offset (- (current-column) (current-indentation))))
            (indent-line-to olvx-indent)
            (when (> offset 0) (move-to-column (+ olvx-indent offset)))))))))

(defun olvx--text-macro-file-p ()
  "Whether the buffer holds text macros.
That is the header olvx /T writes, or a first line that defines a macro."
  (save-excursion
    (goto-char (point-min))
    (let ((case-fold-search t))
      (or (looking-at "\\*\r?\n\\* Converted by OLVX from:")
          (progn
            (while (and (not (eobp)) (looking-at "[ \t]*\r?$\\|\\*"))
              (forward-line 1))
            (let ((line (buffer-substring-no-properties (point) (line-end-position))))
              (string-match-p olvx--key-spec-regexp line)))))))

;;;###autoload
(define-derived-mode olvx-mode prog-mode "OLVX"
  "Major mode for OLVX text macro files of the Olvan editor."
  :syntax-table olvx-mode-syntax-table
  (setq-local comment-start "* ")
  (setq-local comment-start-skip "\\*+[ \t]*")
  (setq-local comment-end "")
  (setq-local indent-line-function #'olvx-indent-line)
  (setq-local indent-tabs-mode nil)
  (setq-local font-lock-defaults '(olvx-font-lock-keywords nil t)))

;;;###autoload
(add-to-list 'auto-mode-alist '("\\.omt\\'" . olvx-mode))
;; Before the file name's mode, so that a hello.txt that holds macros opens as macros.
;;;###autoload
(add-to-list 'magic-mode-alist '(olvx--text-macro-file-p . olvx-mode))

(defun olvx--eglot-contact (&optional _interactive)
  "The command eglot starts for `olvx-mode'.
Signals an error that says what is missing when the program is not found."
  (if (executable-find olvx-lsp-program)
      (list olvx-lsp-program "--stdio")
    (user-error "olvx-lsp was not found (olvx-lsp-program is %S): install the olvx package, \
or set olvx-lsp-program to its full file name" olvx-lsp-program)))

(defvar eglot-server-programs)
(with-eval-after-load 'eglot
  (add-to-list 'eglot-server-programs '(olvx-mode . olvx--eglot-contact)))

(provide 'olvx-mode)
;;; olvx-mode.el ends here
