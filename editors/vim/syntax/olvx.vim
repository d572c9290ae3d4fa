" Vim syntax file
" Language: OLVX text macro files (keyboard macros of the Olvan editor)
" Names are taken without regard to case, and '_' inside a command name is ignored.

if exists("b:current_syntax")
  finish
endif

syn case ignore
" The macro language's word characters: # 0-9 : @ A-Z \ ^ _ a-z
syn iskeyword 35,48-57,58,64-90,92,94,95,97-122

syn match olvxComment /\*.*$/
syn match olvxContinuation /&/
syn match olvxNumber /\v(^|[^#0-9:@A-Za-z\\^_])\zs[0-9][#0-9:@A-Za-z\\^_]*/
syn match olvxCharCode /\v(^|[^#0-9:@A-Za-z\\^_])\zs[#\\][#0-9:@A-Za-z\\^_]*/
syn match olvxLabel /\v(^|[^#0-9:@A-Za-z\\^_])\zs[#0-9:@A-Za-z\\^_]*:\ze([^#0-9:@A-Za-z\\^_]|$)/
syn region olvxString start=/"/ skip=/""/ end=/"/ end=/$/ oneline contains=olvxQuoteDoubled
syn region olvxString start=/'/ skip=/''/ end=/'/ end=/$/ oneline contains=olvxQuoteDoubled
syn match olvxQuoteDoubled /""\|''/ contained

" Commands and jumps in every spelling the compiler reads: any case, any `_` after a
" character. BEGIN generated keywords (make editor-keywords), from the command table.
syn match olvxCommand /\c\<\%(T_*o_*g_*g_*l_*e_*S_*o_*r_*t_*C_*a_*s_*e_*I_*n_*s_*e_*n_*s_*i_*t_*i_*v_*e_*\|T_*o_*g_*g_*l_*e_*P_*r_*i_*n_*t_*L_*i_*n_*e_*N_*u_*m_*b_*e_*r_*s_*\|T_*o_*g_*g_*l_*e_*S_*o_*r_*t_*D_*e_*s_*c_*e_*n_*d_*i_*n_*g_*\|S_*e_*t_*P_*r_*i_*n_*t_*L_*i_*n_*e_*S_*p_*a_*c_*i_*n_*g_*\|T_*o_*g_*g_*l_*e_*E_*n_*t_*e_*r_*M_*a_*t_*c_*h_*i_*n_*g_*\|S_*e_*t_*P_*r_*i_*n_*t_*L_*e_*f_*t_*M_*a_*r_*g_*i_*n_*\|T_*o_*g_*g_*l_*e_*S_*h_*o_*w_*C_*u_*r_*r_*C_*h_*a_*r_*\|S_*e_*t_*A_*u_*t_*o_*I_*n_*d_*e_*n_*t_*M_*o_*d_*e_*\|S_*e_*t_*P_*r_*i_*n_*t_*B_*o_*t_*M_*a_*r_*g_*i_*n_*\|S_*e_*t_*P_*r_*i_*n_*t_*T_*o_*p_*M_*a_*r_*g_*i_*n_*\|T_*o_*g_*g_*l_*e_*C_*e_*n_*t_*e_*r_*F_*i_*n_*d_*s_*\|H_*o_*r_*i_*z_*o_*n_*t_*a_*l_*W_*i_*n_*d_*o_*w_*\|S_*e_*t_*P_*r_*i_*n_*t_*P_*a_*g_*e_*S_*i_*z_*e_*\|T_*o_*g_*g_*l_*e_*P_*r_*i_*n_*t_*P_*a_*u_*s_*e_*\|T_*o_*g_*g_*l_*e_*T_*a_*b_*s_*E_*x_*p_*a_*n_*d_*\|C_*u_*r_*r_*e_*n_*t_*F_*i_*l_*e_*n_*a_*m_*e_*\|i_*s_*C_*u_*r_*s_*o_*r_*I_*n_*B_*l_*o_*c_*k_*\|M_*a_*k_*e_*B_*o_*t_*O_*f_*S_*c_*r_*e_*e_*n_*\|M_*a_*k_*e_*C_*t_*r_*O_*f_*S_*c_*r_*e_*e_*n_*\|M_*a_*k_*e_*T_*o_*p_*O_*f_*S_*c_*r_*e_*e_*n_*\|R_*e_*s_*t_*o_*r_*e_*S_*e_*t_*t_*i_*n_*g_*s_*\|S_*e_*t_*W_*o_*r_*d_*W_*r_*a_*p_*M_*o_*d_*e_*\|S_*h_*o_*w_*E_*n_*t_*r_*y_*S_*c_*r_*e_*e_*n_*\|T_*o_*g_*g_*l_*e_*S_*m_*a_*r_*t_*T_*a_*b_*s_*\|C_*h_*a_*n_*g_*e_*F_*i_*l_*e_*n_*a_*m_*e_*\|D_*e_*f_*a_*u_*l_*t_*W_*o_*r_*d_*S_*e_*t_*\|M_*a_*c_*r_*o_*Q_*u_*i_*t_*F_*a_*l_*s_*e_*\|M_*a_*r_*k_*B_*l_*o_*c_*k_*B_*e_*g_*i_*n_*\|S_*e_*t_*P_*r_*i_*n_*t_*D_*e_*v_*i_*c_*e_*\|S_*e_*t_*V_*a_*r_*T_*a_*b_*S_*t_*o_*p_*s_*\|T_*o_*g_*g_*l_*e_*W_*o_*r_*d_*W_*r_*a_*p_*\|U_*n_*d_*o_*C_*u_*r_*s_*o_*r_*l_*i_*n_*e_*\|U_*n_*k_*n_*o_*w_*n_*C_*o_*m_*m_*a_*n_*d_*\|A_*p_*p_*e_*n_*d_*S_*c_*r_*b_*u_*f_*f_*\|C_*o_*p_*y_*O_*v_*e_*r_*B_*l_*o_*c_*k_*\|F_*i_*r_*s_*t_*N_*o_*n_*W_*h_*i_*t_*e_*\|M_*a_*c_*r_*o_*Q_*u_*i_*t_*T_*r_*u_*e_*\|M_*a_*r_*k_*C_*h_*a_*r_*a_*c_*t_*e_*r_*\|T_*o_*g_*g_*l_*e_*B_*o_*x_*D_*r_*a_*w_*\|T_*o_*g_*g_*l_*e_*B_*o_*x_*T_*y_*p_*e_*\|T_*o_*g_*g_*l_*e_*T_*a_*b_*s_*O_*u_*t_*\|T_*o_*g_*g_*l_*e_*V_*a_*r_*T_*a_*b_*s_*\|E_*x_*e_*c_*u_*t_*e_*S_*c_*r_*a_*p_*\|G_*o_*t_*o_*B_*l_*o_*c_*k_*B_*e_*g_*\|G_*o_*t_*o_*B_*l_*o_*c_*k_*E_*n_*d_*\|M_*a_*r_*k_*B_*l_*o_*c_*k_*E_*n_*d_*\|P_*r_*e_*v_*P_*o_*s_*i_*t_*i_*o_*n_*\|R_*e_*s_*i_*z_*e_*W_*i_*n_*d_*o_*w_*\|S_*a_*v_*e_*S_*e_*t_*t_*i_*n_*g_*s_*\|S_*e_*t_*C_*t_*a_*b_*w_*i_*d_*t_*h_*\|S_*e_*t_*P_*t_*a_*b_*W_*i_*d_*t_*h_*\|S_*e_*t_*S_*c_*r_*e_*e_*n_*O_*f_*f_*\|S_*h_*r_*i_*n_*k_*W_*i_*n_*d_*o_*w_*\|S_*p_*a_*c_*e_*s_*T_*o_*T_*a_*b_*s_*\|S_*t_*o_*r_*e_*S_*c_*r_*b_*u_*f_*f_*\|T_*a_*b_*s_*T_*o_*S_*p_*a_*c_*e_*s_*\|T_*o_*g_*g_*l_*e_*B_*a_*k_*u_*p_*s_*\|T_*o_*g_*g_*l_*e_*I_*n_*d_*e_*n_*t_*\|T_*o_*g_*g_*l_*e_*I_*n_*s_*e_*r_*t_*\|C_*l_*o_*s_*e_*W_*i_*n_*d_*o_*w_*\|C_*u_*r_*s_*o_*r_*R_*i_*g_*h_*t_*\|D_*e_*l_*e_*t_*e_*B_*l_*o_*c_*k_*\|F_*i_*n_*d_*R_*e_*p_*l_*a_*c_*e_*\|i_*s_*E_*m_*p_*t_*y_*L_*i_*n_*e_*\|i_*s_*F_*i_*r_*s_*t_*L_*i_*n_*e_*\|M_*a_*c_*r_*o_*R_*e_*c_*o_*r_*d_*\|S_*c_*r_*e_*e_*n_*R_*i_*g_*h_*t_*\|S_*e_*t_*S_*c_*r_*e_*e_*n_*O_*n_*\|S_*e_*t_*S_*o_*u_*n_*d_*O_*f_*f_*\|T_*o_*g_*g_*l_*e_*E_*G_*A_*4_*3_*\|U_*n_*m_*a_*r_*k_*B_*l_*o_*c_*k_*\|A_*l_*t_*W_*o_*r_*d_*S_*e_*t_*\|A_*s_*c_*i_*i_*C_*h_*a_*r_*t_*\|C_*e_*n_*t_*e_*r_*L_*i_*n_*e_*\|C_*u_*r_*s_*o_*r_*D_*o_*w_*n_*\|C_*u_*r_*s_*o_*r_*L_*e_*f_*t_*\|D_*e_*l_*S_*c_*r_*b_*u_*f_*f_*\|D_*r_*o_*p_*A_*n_*c_*h_*o_*r_*\|G_*e_*t_*S_*c_*r_*b_*u_*f_*f_*\|G_*o_*t_*o_*C_*o_*l_*u_*m_*n_*\|G_*r_*a_*b_*S_*c_*r_*e_*e_*n_*\|G_*r_*o_*w_*W_*i_*n_*d_*o_*w_*\|I_*n_*s_*e_*r_*t_*D_*a_*t_*e_*\|I_*n_*s_*e_*r_*t_*L_*i_*n_*e_*\|I_*n_*s_*e_*r_*t_*T_*i_*m_*e_*\|i_*s_*C_*u_*r_*r_*C_*h_*a_*r_*\|i_*s_*L_*a_*s_*t_*L_*i_*n_*e_*\|M_*a_*c_*r_*o_*B_*e_*g_*i_*n_*\|M_*a_*c_*r_*o_*W_*r_*i_*t_*e_*\|M_*a_*r_*k_*C_*o_*l_*u_*m_*n_*\|N_*e_*x_*t_*W_*i_*n_*d_*o_*w_*\|P_*r_*e_*v_*W_*i_*n_*d_*o_*w_*\|P_*r_*i_*n_*t_*B_*l_*o_*c_*k_*\|P_*r_*i_*n_*t_*E_*j_*e_*c_*t_*\|R_*e_*p_*e_*a_*t_*F_*i_*n_*d_*\|S_*c_*r_*e_*e_*n_*L_*e_*f_*t_*\|S_*c_*r_*o_*l_*l_*D_*o_*w_*n_*\|S_*e_*t_*I_*n_*s_*M_*o_*d_*e_*\|S_*e_*t_*R_*m_*a_*r_*g_*i_*n_*\|S_*e_*t_*S_*o_*u_*n_*d_*O_*n_*\|S_*e_*t_*T_*a_*b_*T_*y_*p_*e_*\|S_*h_*i_*f_*t_*R_*i_*g_*h_*t_*\|T_*o_*g_*g_*l_*e_*S_*w_*a_*p_*\|W_*r_*i_*t_*e_*B_*l_*o_*c_*k_*\|Z_*o_*o_*m_*W_*i_*n_*d_*o_*w_*\|B_*a_*c_*k_*s_*p_*a_*c_*e_*\|B_*e_*g_*S_*c_*r_*e_*e_*n_*\|C_*o_*p_*y_*B_*l_*o_*c_*k_*\|D_*e_*l_*L_*t_*W_*o_*r_*d_*\|D_*e_*l_*R_*t_*W_*o_*r_*d_*\|E_*n_*d_*S_*c_*r_*e_*e_*n_*\|F_*i_*l_*l_*B_*l_*o_*c_*k_*\|i_*s_*B_*e_*g_*L_*i_*n_*e_*\|i_*s_*E_*n_*d_*L_*i_*n_*e_*\|L_*i_*s_*t_*F_*i_*l_*e_*s_*\|M_*a_*c_*r_*o_*Q_*u_*i_*t_*\|M_*a_*c_*r_*o_*R_*e_*a_*d_*\|M_*o_*v_*e_*B_*l_*o_*c_*k_*\|O_*n_*e_*W_*i_*n_*d_*o_*w_*\|P_*a_*s_*t_*e_*O_*v_*e_*r_*\|Q_*u_*i_*c_*k_*H_*e_*l_*p_*\|R_*e_*a_*d_*B_*l_*o_*c_*k_*\|R_*e_*p_*e_*a_*t_*C_*m_*d_*\|S_*h_*i_*f_*t_*L_*e_*f_*t_*\|S_*p_*l_*i_*t_*L_*i_*n_*e_*\|W_*o_*r_*d_*R_*i_*g_*h_*t_*\|C_*u_*r_*s_*o_*r_*U_*p_*\|D_*e_*l_*T_*o_*E_*o_*l_*\|E_*d_*i_*t_*F_*i_*l_*e_*\|G_*o_*t_*o_*L_*i_*n_*e_*\|H_*a_*l_*f_*P_*g_*D_*n_*\|H_*a_*l_*f_*P_*g_*U_*p_*\|J_*o_*i_*n_*L_*i_*n_*e_*\|K_*i_*l_*l_*F_*i_*l_*e_*\|L_*i_*n_*e_*D_*o_*w_*n_*\|M_*a_*i_*n_*M_*e_*n_*u_*\|M_*a_*r_*k_*L_*i_*n_*e_*\|M_*a_*r_*k_*W_*o_*r_*d_*\|N_*e_*x_*t_*F_*i_*l_*e_*\|N_*e_*x_*t_*P_*a_*r_*a_*\|P_*a_*g_*e_*D_*o_*w_*n_*\|P_*r_*e_*v_*F_*i_*l_*e_*\|P_*r_*e_*v_*P_*a_*r_*a_*\|P_*r_*i_*n_*t_*A_*l_*l_*\|S_*a_*v_*e_*F_*i_*l_*e_*\|S_*c_*r_*o_*l_*l_*U_*p_*\|S_*e_*t_*E_*G_*A_*2_*5_*\|S_*e_*t_*E_*G_*A_*4_*3_*\|W_*o_*r_*d_*L_*e_*f_*t_*\|W_*r_*a_*p_*P_*a_*r_*a_*\|A_*d_*d_*L_*i_*n_*e_*\|B_*e_*g_*F_*i_*l_*e_*\|B_*e_*g_*L_*i_*n_*e_*\|D_*e_*l_*L_*i_*n_*e_*\|D_*u_*p_*L_*i_*n_*e_*\|E_*n_*d_*F_*i_*l_*e_*\|E_*n_*d_*L_*i_*n_*e_*\|E_*n_*d_*P_*a_*r_*a_*\|G_*e_*t_*P_*r_*e_*v_*\|I_*n_*p_*u_*t_*C_*h_*\|L_*i_*t_*e_*r_*a_*l_*\|N_*e_*w_*F_*i_*l_*e_*\|E_*s_*c_*a_*p_*e_*\|G_*o_*B_*a_*c_*k_*\|G_*P_*Q_*u_*i_*t_*\|L_*i_*n_*e_*U_*p_*\|P_*a_*g_*e_*U_*p_*\|R_*e_*t_*u_*r_*n_*\|U_*n_*K_*i_*l_*l_*\|A_*l_*i_*g_*n_*\|D_*e_*l_*C_*h_*\|G_*E_*x_*i_*t_*\|G_*F_*i_*l_*e_*\|G_*S_*a_*v_*e_*\|L_*o_*w_*e_*r_*\|M_*a_*t_*c_*h_*\|P_*a_*s_*t_*e_*\|P_*a_*u_*s_*e_*\|P_*Q_*u_*i_*t_*\|P_*u_*r_*g_*e_*\|S_*h_*e_*l_*l_*\|T_*a_*b_*L_*t_*\|T_*a_*b_*R_*t_*\|U_*p_*p_*e_*r_*\|C_*o_*p_*y_*\|E_*x_*i_*t_*\|F_*i_*l_*e_*\|F_*i_*n_*d_*\|F_*l_*i_*p_*\|Q_*u_*i_*t_*\|S_*o_*r_*t_*\|C_*u_*t_*\|D_*o_*s_*\)\>/
syn match olvxJump /\c\<\%(J_*F_*a_*l_*s_*e_*\|J_*T_*r_*u_*e_*\|J_*u_*m_*p_*\)\>/ nextgroup=olvxJumpLabel skipwhite skipnl
" END generated keywords
syn match olvxJumpLabel /[^ \t"'&*][#0-9:@A-Za-z\\^_]*/ contained


" A key spec: the first token of a line when it stands in column 1.
syn match olvxKeySpec /^[^ \t*]\S*/
syn match olvxCommentLine /^\*.*$/

hi def link olvxCommentLine Comment
hi def link olvxComment Comment
hi def link olvxKeySpec Function
hi def link olvxCommand Statement
hi def link olvxJump Conditional
hi def link olvxJumpLabel Label
hi def link olvxLabel Label
hi def link olvxString String
hi def link olvxQuoteDoubled SpecialChar
hi def link olvxCharCode Character
hi def link olvxNumber Number
hi def link olvxContinuation Operator

let b:current_syntax = "olvx"
